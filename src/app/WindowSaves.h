#pragma once
// What the analysis windows save: the file asked for by the save dialog, then written whole by
// the window's own writer, a failure told in a box the window owns.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace zorv {

enum class SavedKind { Png, Svg, Csv };

// "Save WHAT as PNG" (SVG, CSV) with that kind's filter; save(file) writes it and gives the
// box's text on failure. False when the dialog was cancelled or the save failed.
bool SaveFileAs(QWidget* owner, SavedKind kind, const QString& what,
                const std::function<std::optional<QString>(const QString& file)>& save);

} // namespace zorv
