#pragma once
// The about box: the product's name and version, and a report on the system the program runs
// on. Where the report once gave the Windows mode and the free USER and GDI resource heaps,
// it gives the system's name, the free file handles and the free memory in percent; the free
// memory in kilobytes stays.

#include "model/EngineKind.h"
#include "model/Precision.h"
#include "platform/TemplateDialog.h"

#include <optional>
#include <string>

namespace zorv {

struct SystemFigures;

// The texts of the mode line and the three report lines; a figure that could not be read
// shows "?".
struct AboutReport {
    QString Mode;
    QString UserResources;
    QString GdiResources;
    QString FreeMemory;
};
AboutReport ReportTexts(const SystemFigures& figures);
QString FreeMemoryText(std::optional<long long> freeBytes); // whole kilobytes and " K"
QString PercentText(std::optional<int> percent);            // and " %"
// "Engine: " and the engine's name.
QString EngineText(EngineKind engine);
// "Precision: " and "single" or "double".
QString PrecisionText(Precision precision);

class AboutDlg : public TemplateDialog {
    Q_OBJECT

public:
    static constexpr int ModeId = 101;
    static constexpr int UserResourcesId = 102;
    static constexpr int GdiResourcesId = 103;
    static constexpr int FreeMemoryId = 104;
    static constexpr int VersionId = 105;
    static constexpr int EngineId = 106;
    static constexpr int PrecisionId = 107;

    // engine: the one the loaded model runs (a model whose native code could not be made runs
    // a lesser one); without a model, the one every new model gets. precision: likewise.
    AboutDlg(QWidget* parent, const std::string& version, EngineKind engine,
             Precision precision = Precision::Single);

    // The free-memory figure: a label too narrow for it grows to the left, its right edge and
    // so the figure's place staying where the template puts them.
    void ShowFreeMemory(const QString& text);

protected:
    void SetupWindow() override;

private:
    std::string Version;
    EngineKind Engine;
    Precision Real;
};

} // namespace zorv
