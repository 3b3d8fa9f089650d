#pragma once
// What the tests of the exploration windows share: an example model loaded in the simulator,
// and zorv-explore's own output for a command over the same files (the tool's code, run here).

#include "AppTestSupport.h"
#include "app/CommandIds.h"
#include "explore/ExploreOptions.h"
#include "explore/ExploreSession.h"

#include <QFile>
#include <QRectF>
#include <QSize>
#include <QXmlStreamReader>
#ifdef ZORV_HAS_SVG
#include <QSvgRenderer>
#endif

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::test {

inline std::string Example(const std::string& name) {
    QFile file(QStringLiteral(ZORV_EXAMPLES "/") + QString::fromStdString(name));
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

// Long texts: their sizes, then whether they are equal, without printing them.
inline void ExpectSameText(const std::string& text, const std::string& expected) {
    EXPECT_EQ(text.size(), expected.size());
    EXPECT_TRUE(text == expected);
}

// The count of the elements named `name` in an SVG document that parses whole as XML and that
// Qt's renderer loads with a view box of `size` at the origin; -1 when it does not.
inline int SvgElements(const std::string& svg, QSize size, const QString& name) {
#ifdef ZORV_HAS_SVG
    QSvgRenderer renderer(QByteArray::fromStdString(svg));
    if (!renderer.isValid() || renderer.viewBoxF() != QRectF(QPointF(0, 0), QSizeF(size)))
        return -1;
#else
    (void)size;
#endif
    QXmlStreamReader reader(QByteArray::fromStdString(svg));
    int count = 0;
    while (!reader.atEnd())
        count += reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name;
    return reader.hasError() ? -1 : count;
}

// An example's formulas and values loaded through the menu.
struct ExampleModel {
    AppFixture App;
    QString Formulas;
    QString Values;

    explicit ExampleModel(const std::string& name) {
        Formulas = App.Write(QString::fromStdString(name + ".frm"), Example(name + ".frm"));
        Values = App.Write(QString::fromStdString(name + ".val"), Example(name + ".val"));
        App.CommandWithFile(CmLoadFormulas, Formulas);
        App.CommandWithFile(CmLoadInitialValues, Values);
    }

    // What `zorv-explore COMMAND WORDS... --values VALUES --log LOG --quiet FORMULAS` writes on
    // standard output; its exit status must be 0.
    std::string Explore(const std::string& command, std::vector<std::string> words) const {
        std::vector<std::string> line = {command};
        line.insert(line.end(), words.begin(), words.end());
        for (const std::string& word :
             {std::string("--values"), Values.toStdString(), std::string("--log"),
              App.Directory.filePath("explore.log").toStdString(), std::string("--quiet"),
              Formulas.toStdString()})
            line.push_back(word);
        const std::vector<std::string_view> views(line.begin(), line.end());
        ExploreCommandLine parsed = ParseExploreCommandLine(views);
        EXPECT_EQ(parsed.Error, "");
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunExplore(parsed.Options, out, err), 0) << err.str();
        return out.str();
    }

    std::string Saved(const QString& name) const {
        QFile file(App.Directory.filePath(name));
        file.open(QIODevice::ReadOnly);
        return file.readAll().toStdString();
    }
};

} // namespace zorv::test
