#pragma once
// The about box: the product's name and version, and a report on the system the program runs
// on: its mode, the free user-interface and graphics resources and the free memory.

#include "platform/WindowObject.h"

#include <QDialog>

#include <cstdint>
#include <string>

namespace zorv {

struct SystemFigures;

// The texts of the three report lines and the mode line.
QString ModeText(bool enhancedMode);
QString FreeMemoryText(uint64_t freeBytes); // whole kilobytes, rounded down, and " K"
QString PercentText(int percent);           // and " %"

class AboutDlg : public QDialog, public WindowObject {
    Q_OBJECT

public:
    static constexpr int ModeId = 101;
    static constexpr int UserResourcesId = 102;
    static constexpr int GdiResourcesId = 103;
    static constexpr int FreeMemoryId = 104;
    static constexpr int VersionId = 105;

    AboutDlg(QWidget* parent, const std::string& version);

    // The text of a label by its id; empty when there is none.
    QString ControlText(int id) const;

protected:
    bool event(QEvent* event) override;

private:
    void SetUp(const SystemFigures& figures);

    std::string Version;
};

} // namespace zorv
