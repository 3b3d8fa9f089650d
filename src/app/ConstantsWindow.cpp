/*
 * Builds an editable row for each constant and start value and passes edits on to the main window.
 * ShowModel makes the rows; a typed value goes straight to SetLine, while slider moves wait in
 * PendingRow until the Drag timer calls ApplyPendingSlider, which ends in SetLine too. SetLine
 * sends the text to the main window, then reads the model back into the row. While code fills the
 * fields, Showing is true and the edit handlers return early, so a new place that fills them must
 * set it as well.
 */
#include "app/ConstantsWindow.h"

#include "app/MainWindow.h"
#include "app/ModelFiles.h"
#include "app/UserSettings.h"
#include "files/InitialState.h"
#include "model/FormulaSystem.h"
#include "platform/Cp1251.h"
#include "platform/UserDialogs.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>
#include <fstream>
#include <tuple>

namespace zorv {

namespace {

// The text \"inf\" or \"nan\" converts without an error, so finiteness is checked apart from ok;
// an empty field fails the conversion itself.
std::optional<float> NumberOf(const QString& text) {
    bool ok = false;
    const float value = text.trimmed().toFloat(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Maps a value to the nearest slider step, and one outside the range to the nearer end: 2.5 in 0
// to 10 gives 250, and 12 gives 1000. The arithmetic is in double because the width of a wide
// float range can overflow a float.
int PositionOf(float value, float from, float to) {
    // Written as a negation so that a NaN end also returns here, before the division.
    if (!(to > from))
        return 0;
    const double position =
        std::round((double(value) - from) / (double(to) - from) * ConstantsWindow::SliderSteps);
    return static_cast<int>(std::clamp(position, 0.0, double(ConstantsWindow::SliderSteps)));
}

} // namespace

ConstantsWindow::ConstantsWindow(MainWindow& main) : Main(main) {
    setObjectName(QStringLiteral("ConstantsWindow"));
    setWindowTitle(Title);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    Table = new QWidget;
    Grid = new QGridLayout(Table);
    Grid->setColumnStretch(3, 1); // name, value, from, slider, to
    scroll->setWidget(Table);
    Status = new QLabel(this);
    SaveValues = new QPushButton(QStringLiteral("Save &values as..."), this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Status, 1);
    bottom->addWidget(SaveValues);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(scroll, 1);
    layout->addLayout(bottom);
    connect(SaveValues, &QPushButton::clicked, this, [this] { SaveValuesAs(); });
    // Single shot: SliderMoved starts it for a pending move, and it stays idle when no slider
    // moves.
    Drag.setSingleShot(true);
    Drag.setInterval(FrameMilliseconds);
    connect(&Drag, &QTimer::timeout, this, &ConstantsWindow::ApplyPendingSlider);
    ShowModel();
}

// to_chars without a precision gives the shortest text that converts back to the same float, so
// 0.1f is \"0.1\". It writes no terminating zero, which is why the length comes from result.ptr.
QString ConstantsWindow::FloatText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return QString::fromLatin1(text, static_cast<qsizetype>(result.ptr - text));
}

// Puts the value in the middle of its range: 4 gives 0 to 8 and -3 gives -6 to 0, both with the
// slider at 500. Zero has no size to build on and would give an empty range, hence the fixed one.
std::pair<float, float> ConstantsWindow::DefaultRange(float value) {
    if (value == 0 || !std::isfinite(value))
        return {-1.0f, 1.0f};
    const float size = std::fabs(value);
    return {value - size, value + size};
}

// The inverse of PositionOf, up to rounding: with a range of -6 to 0, position 250 gives -4.5. The
// result is narrowed to float only at the end.
QString ConstantsWindow::SliderValueText(const Line& line, int position) {
    const double value =
        double(line.From) + (double(line.To) - double(line.From)) * position / SliderSteps;
    return FloatText(static_cast<float>(value));
}

const ConstantsWindow::Line* ConstantsWindow::LineOf(const std::string& name) const {
    for (const Line& line : Rows)
        if (line.Name == name)
            return &line;
    return nullptr;
}

void ConstantsWindow::ShowModel() {
    // A pending move holds a row index into the old Rows; applied after the rebuild it could set
    // another variable.
    Drag.stop();
    PendingRow.reset();
    // A line that comes again keeps the range the user gave it.
    std::vector<std::pair<std::string, std::pair<float, float>>> ranges;
    for (const Line& line : Rows)
        ranges.push_back({line.Name, {line.From, line.To}});
    // takeAt gives up the layout item but does not delete its widget, so both are deleted here.
    // The pointers in Rows dangle from then until Rows.clear().
    while (QLayoutItem* item = Grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    Rows.clear();
    const FormulaSystem* model = Main.Model.get();
    const bool ready = model != nullptr && Main.InitialState != nullptr;
    SaveValues->setEnabled(ready);
    if (!ready) {
        Status->setText(QStringLiteral("No initial state loaded"));
        return;
    }
    // Constants and variables are numbered from 1, as are their names, so index 0 is skipped. The
    // size check covers a name list shorter than the count.
    for (int i = 1; i <= model->ConstCount && size_t(i) < model->ConstNames.size(); ++i)
        Rows.push_back({model->ConstNames[i], {ValueTarget::Kind::Constant, int16_t(i)}});
    for (int i = 1; i <= model->VarCount && size_t(i) < model->VarNames.size(); ++i)
        Rows.push_back({model->VarNames[i], {ValueTarget::Kind::StartValue, int16_t(i)}});
    for (size_t row = 0; row < Rows.size(); ++row) {
        Line& line = Rows[row];
        const int r = static_cast<int>(row);
        const QString name = Cp1251ToUnicode(line.Name);
        auto* label = new QLabel(line.Target.Is == ValueTarget::Kind::Constant
                                     ? name
                                     : name + QStringLiteral(" (start)"),
                                 Table);
        line.Value = new QLineEdit(Table);
        line.Value->setObjectName(QStringLiteral("value ") + name);
        line.Value->setMaximumWidth(110);
        line.RangeFrom = new QLineEdit(Table);
        line.RangeFrom->setMaximumWidth(70);
        line.Slider = new QSlider(Qt::Horizontal, Table);
        line.Slider->setRange(0, SliderSteps);
        line.Slider->setMinimumWidth(120);
        line.RangeTo = new QLineEdit(Table);
        line.RangeTo->setMaximumWidth(70);
        Grid->addWidget(label, r, 0);
        Grid->addWidget(line.Value, r, 1);
        Grid->addWidget(line.RangeFrom, r, 2);
        Grid->addWidget(line.Slider, r, 3);
        Grid->addWidget(line.RangeTo, r, 4);
        // The default comes first; a range remembered under the same name then replaces it.
        std::tie(line.From, line.To) = DefaultRange(ValueOf(*model, line.Target));
        for (const auto& [name, range] : ranges)
            if (name == line.Name)
                std::tie(line.From, line.To) = range;
        // The handler keeps the row's index, not a reference into Rows. editingFinished also comes
        // when the field loses focus, so isModified is what keeps tabbing through the fields from
        // setting values and starting the run again.
        connect(line.Value, &QLineEdit::editingFinished, this, [this, row] {
            if (!Showing && row < Rows.size() && Rows[row].Value->isModified())
                SetLine(row, Rows[row].Value->text().trimmed());
        });
        connect(line.Slider, &QSlider::valueChanged, this,
                [this, row](int position) { SliderMoved(row, position); });
        for (QLineEdit* end : {line.RangeFrom, line.RangeTo})
            connect(end, &QLineEdit::editingFinished, this, [this, row] { RangeEdited(row); });
    }
    Grid->setRowStretch(static_cast<int>(Rows.size()), 1);
    Status->clear();
    ShowValues();
}

// Every field and slider from the model's values, without their signals counting as edits.
void ConstantsWindow::ShowValues() {
    const FormulaSystem* model = Main.Model.get();
    if (model == nullptr)
        return;
    Showing = true;
    for (Line& line : Rows) {
        const float value = ValueOf(*model, line.Target);
        line.Value->setText(FloatText(value));
        line.Value->setModified(false);
        line.RangeFrom->setText(FloatText(line.From));
        line.RangeTo->setText(FloatText(line.To));
        // The slider's position is rounded to one of SliderSteps steps; taken back as an edit, it
        // would replace the exact value with the rounded one.
        const QSignalBlocker blocker(line.Slider);
        line.Slider->setValue(PositionOf(value, line.From, line.To));
    }
    Showing = false;
}

// Both typed values and slider values end here. A refused line leaves its reason in Status, and
// the field goes back to the value the model holds.
void ConstantsWindow::SetLine(size_t row, const QString& valueText) {
    const std::string line = Rows[row].Name + "=" + UnicodeToCp1251(valueText);
    const ValuesLine verdict = Main.SetValueLine(line);
    if (verdict != ValuesLine::Accepted)
        Status->setText(QString::fromStdString(ValuesLineText(verdict, line)));
    else
        Status->clear();
    // The run that started again may have been refused; the fields show what is in force.
    if (Main.Model != nullptr && row < Rows.size()) {
        Showing = true;
        Line& shown = Rows[row];
        const float value = ValueOf(*Main.Model, shown.Target);
        shown.Value->setText(FloatText(value));
        shown.Value->setModified(false);
        // While the user holds the handle it is left where the mouse has it; only the number field
        // is refreshed.
        if (!shown.Slider->isSliderDown()) {
            const QSignalBlocker blocker(shown.Slider);
            shown.Slider->setValue(PositionOf(value, shown.From, shown.To));
        }
        Showing = false;
    }
}

void ConstantsWindow::SliderMoved(size_t row, int position) {
    if (Showing || row >= Rows.size())
        return;
    Rows[row].Value->setText(SliderValueText(Rows[row], position));
    // Only one row can be pending, so a move on another slider first applies the earlier one
    // instead of losing it.
    if (PendingRow && *PendingRow != row)
        ApplyPendingSlider();
    PendingRow = row;
    // A running timer is not started afresh: otherwise a steady drag would keep putting it off,
    // and the value would be set only once the mouse rests.
    if (!Drag.isActive())
        Drag.start();
}

void ConstantsWindow::ApplyPendingSlider() {
    Drag.stop();
    if (!PendingRow || *PendingRow >= Rows.size())
        return;
    const size_t row = *PendingRow;
    // Cleared before SetLine, so a call that came back here during it would find nothing pending.
    // The value is read from the slider now, so positions passed since the last tick are dropped.
    PendingRow.reset();
    SetLine(row, SliderValueText(Rows[row], Rows[row].Slider->value()));
}

void ConstantsWindow::RangeEdited(size_t row) {
    if (Showing || row >= Rows.size())
        return;
    Line& line = Rows[row];
    const std::optional<float> from = NumberOf(line.RangeFrom->text());
    const std::optional<float> to = NumberOf(line.RangeTo->text());
    // Equal ends are refused too, since a range of 5 to 5 has no width to divide by.
    if (!from || !to || !(*to > *from)) {
        Status->setText(QStringLiteral("A range needs two numbers, the second above the first"));
        // Puts the range in force back into both fields.
        ShowValues();
        return;
    }
    line.From = *from;
    line.To = *to;
    Status->clear();
    // A new range moves the slider, not the value: 5 in a range of 0 to 2 stays 5, with the slider
    // at its upper end.
    ShowValues();
}

// One \"NAME = VALUE\" line each: T with the start step, then the start values, then the
// constants. Names stay in the model's Windows-1251 bytes, and FloatText keeps each number exact.
std::string ConstantsWindow::ValuesText() const {
    const FormulaSystem* model = Main.Model.get();
    if (model == nullptr)
        return {};
    std::string text = "T = " + std::to_string(model->StartStep) + "\n";
    for (int i = 1; i <= model->VarCount && size_t(i) < model->VarNames.size(); ++i)
        text +=
            model->VarNames[i] + " = " +
            FloatText(ValueOf(*model, {ValueTarget::Kind::StartValue, int16_t(i)})).toStdString() +
            "\n";
    for (int i = 1; i <= model->ConstCount && size_t(i) < model->ConstNames.size(); ++i)
        text +=
            model->ConstNames[i] + " = " +
            FloatText(ValueOf(*model, {ValueTarget::Kind::Constant, int16_t(i)})).toStdString() +
            "\n";
    return text;
}

bool ConstantsWindow::SaveValuesAs() {
    if (Main.Model == nullptr || Main.InitialState == nullptr)
        return false;
    SaveFileRequest request;
    request.Owner = this;
    request.Title = QStringLiteral("Save the values as");
    request.Filters = {{QStringLiteral("Initial values *.val"), QStringLiteral("*.val")},
                       {QStringLiteral("All files *.*"), QStringLiteral("*.*")}};
    request.DefaultExtension = QStringLiteral("val");
    request.InitialName = FolderStart(RememberedFolder('v'));
    const std::optional<QString> name = Dialogs().ChooseSaveFile(request);
    if (!name)
        return false;
    if (const auto failure = SaveWholeFile(*name, ValuesText())) {
        ShowMessageBox(this, *failure, BoxIcon::Exclamation);
        return false;
    }
    // Only after a successful write, so a failed or cancelled save leaves the remembered folder as
    // it was.
    RememberFolderOf('v', *name);
    return true;
}

} // namespace zorv
