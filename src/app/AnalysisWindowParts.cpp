/*
 * Builds the name and thread fields of the settings dialogs and reads a chosen name back.
 * NameChoice shows each name as Unicode text but stores the model's own bytes as the entry's data,
 * so ChosenName needs no conversion back.
 */
#include "app/AnalysisWindowParts.h"

#include "model/FormulaSystem.h"
#include "platform/Cp1251.h"

#include <QByteArray>
#include <QComboBox>
#include <QLocale>
#include <QSpinBox>

#include <algorithm>

namespace zorv {

QString ShortestText(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::vector<std::string> VariedNames(const FormulaSystem& model) {
    std::vector<std::string> names;
    // Names count from 1 here, as in StateNames, so entry 0 is left out.
    for (std::size_t k = 1; k < model.ConstNames.size(); ++k)
        names.push_back(model.ConstNames[k]);
    const std::vector<std::string> states = StateNames(model);
    names.insert(names.end(), states.begin(), states.end());
    return names;
}

std::vector<std::string> StateNames(const FormulaSystem& model) {
    std::vector<std::string> names;
    for (int16_t k = 1; k <= model.VarCount; ++k)
        names.push_back(model.VarNames[static_cast<std::size_t>(k)]);
    return names;
}

QComboBox* NameChoice(QWidget* parent, const std::vector<std::string>& names,
                      const std::string& chosen) {
    auto* box = new QComboBox(parent);
    for (const std::string& name : names)
        box->addItem(Cp1251ToUnicode(name), QByteArray::fromStdString(name));
    // findData gives -1 for a name not in the list; max turns that into 0, the first entry.
    box->setCurrentIndex(std::max(0, box->findData(QByteArray::fromStdString(chosen))));
    return box;
}

std::string ChosenName(const QComboBox* box) {
    return box->currentData().toByteArray().toStdString();
}

QSpinBox* ThreadsField(QWidget* parent, unsigned threads) {
    auto* field = new QSpinBox(parent);
    field->setRange(0, 1024);
    // Shown in place of the range's minimum, so it means 0 only while the range starts there.
    field->setSpecialValueText(QStringLiteral("every core"));
    field->setValue(static_cast<int>(threads));
    return field;
}

} // namespace zorv
