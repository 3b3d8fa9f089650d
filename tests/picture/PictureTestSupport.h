#pragma once
// Small fixtures for the picture tests: hand-made models and pixel queries.

#include "model/FormulaSystem.h"

#include <QImage>
#include <QRect>

#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zorv::test {

inline const QRgb White = qRgb(255, 255, 255);
inline const QRgb Black = qRgb(0, 0, 0);
inline const QRgb Grey = qRgb(128, 128, 128);

inline QRgb PixelAt(const QImage& image, int x, int y) {
    return image.pixel(x, y) | 0xff000000u;
}

// The bounding box of the pixels of one colour inside area; empty when there are none.
inline QRect BoundsOf(const QImage& image, QRgb color, QRect area) {
    QRect box;
    area = area.intersected(image.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (PixelAt(image, x, y) == color)
                box |= QRect(x, y, 1, 1);
    return box;
}

using Pixels = std::set<std::pair<int, int>>;

// The black pixels inside area, as (x, y).
inline Pixels BlackPixels(const QImage& image, QRect area) {
    Pixels pixels;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (PixelAt(image, x, y) == Black)
                pixels.insert({x, y});
    return pixels;
}

inline Pixels BlackPixels(const QImage& image) {
    return BlackPixels(image, image.rect());
}

inline int CountOf(const QImage& image, QRgb color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += PixelAt(image, x, y) == color;
    return count;
}

// A model of the named variables with run-state arrays, as an engine call leaves it.
inline std::unique_ptr<FormulaSystem> MakeModel(std::initializer_list<std::string> names) {
    auto model = std::make_unique<FormulaSystem>();
    model->VarCount = static_cast<int16_t>(names.size());
    model->VarNames.push_back("T");
    model->VarNames.insert(model->VarNames.end(), names);
    const size_t size = names.size() + 1;
    model->InitialValues.assign(size, 0.0f);
    model->PrevValues.assign(size, 0.0f);
    model->Values.assign(size, 0.0f);
    model->PrevUndefined.assign(size, 0);
    model->Undefined.assign(size, 0);
    return model;
}

// The model as an engine call leaves it after filling one buffer per row of values (the
// values of variables 1..n); the last row is also Values.
inline void SetStepResult(FormulaSystem& model, int32_t stepCounter,
                          const std::vector<std::vector<float>>& rows) {
    model.StepCounter = stepCounter;
    model.BufferCount = static_cast<int16_t>(rows.size());
    for (size_t k = 0; k < rows.size(); ++k) {
        std::vector<float>& buffer = model.Buffers[k + 1];
        buffer.assign(model.VarCount + 1, 0.0f);
        for (size_t i = 0; i < rows[k].size(); ++i)
            buffer[i + 1] = rows[k][i];
        model.Values = buffer;
    }
}

} // namespace zorv::test
