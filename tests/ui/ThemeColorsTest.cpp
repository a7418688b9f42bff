// Our own marks under a light and a dark palette (Fusion's): the search
// text marked in the memo and the field whose text cannot be searched read
// well, and every icon stands out from the tool bar and the list.

#include <QApplication>
#include <QDirIterator>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/SearchField.h"
#include "tests/ui/MainWindowFixture.h"
#include "ui/ThemeColors.h"

namespace {

QPalette FusionLight() {
    std::unique_ptr<QStyle> fusion(QStyleFactory::create("Fusion"));
    return fusion->standardPalette();
}

// A dark palette as themes and users set it for Fusion.
QPalette FusionDark() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::AlternateBase, QColor(0x42, 0x42, 0x42));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    dark.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::ToolTipText, Qt::white);
    dark.setColor(QPalette::PlaceholderText, QColor(0x9A, 0x9A, 0x9A));
    return dark;
}

// A mark shows on its background when some channel differs markedly (a
// yellow on white differs in hue more than in luminance).
bool Stands(const QColor& mark, const QColor& under) {
    return std::max({std::abs(mark.red() - under.red()), std::abs(mark.green() - under.green()),
                     std::abs(mark.blue() - under.blue())}) >= 48;
}

struct Theme {
    const char* name;
    QPalette palette;
};

class ThemeColorsTest : public MainWindowTest {
  protected:
    ThemeColorsTest() : styleBefore(QApplication::style()->name()) {
        paletteBefore = QApplication::palette();
        QApplication::setStyle("Fusion");
    }
    ~ThemeColorsTest() override {
        QApplication::setPalette(paletteBefore);
        QApplication::setStyle(styleBefore);
    }

    SearchField* Field() { return window->findChild<SearchField*>("edtSearch"); }
    void Type(const QString& text) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QApplication::sendEvent(Field(), &key);
    }

    QString styleBefore;
    QPalette paletteBefore;
};

TEST_F(ThemeColorsTest, SearchMarksAndTheRefusedFieldReadOnLightAndDarkPalettes) {
    for (const Theme& theme : {Theme{"light", FusionLight()}, Theme{"dark", FusionDark()}}) {
        SCOPED_TRACE(theme.name);
        QApplication::setPalette(theme.palette);
        TBroltMemoAppForm& w = StartWith("a\nx 流星\n\nb\nnone\n\n");
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        Field()->setFocus();

        Type("流星");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Content()->extraSelections().isEmpty(); }, 5000));
        const QTextCharFormat mark = Content()->extraSelections().front().format;
        const QColor page = Content()->palette().color(QPalette::Base);
        // The theme's own text on a mark: a dark theme's marks stay dark.
        EXPECT_EQ(mark.foreground().color(), Content()->palette().color(QPalette::Text));
        EXPECT_GE(ContrastRatio(mark.foreground().color(), mark.background().color()), 4.5);
        EXPECT_TRUE(Stands(mark.background().color(), page));

        const QColor field = Field()->palette().color(QPalette::Base);
        const QColor fieldText = Field()->palette().color(QPalette::Text);
        Type("😀");  // a Shift-JIS book cannot hold it
        ASSERT_TRUE(Field()->Refused());
        const QPalette red = Field()->palette();
        EXPECT_EQ(red.color(QPalette::Text), fieldText);
        EXPECT_GE(ContrastRatio(red.color(QPalette::Text), red.color(QPalette::Base)), 4.5);
        EXPECT_TRUE(Stands(red.color(QPalette::Base), field));
        EXPECT_GT(red.color(QPalette::Base).redF(), red.color(QPalette::Base).greenF());
        window.reset();
    }
}

TEST_F(ThemeColorsTest, EveryIconStandsOutOnALightAndADarkFace) {
    for (const Theme& theme : {Theme{"light", FusionLight()}, Theme{"dark", FusionDark()}}) {
        for (const QPalette::ColorRole face : {QPalette::Window, QPalette::Base}) {
            const QColor under = theme.palette.color(face);
            QDirIterator icons(":/icons", {"*.svg"});
            while (icons.hasNext()) {
                const QString path = icons.next();
                SCOPED_TRACE(theme.name + (" " + path.toStdString()));
                QImage drawn(16, 16, QImage::Format_ARGB32);
                drawn.fill(under);
                QPainter painter(&drawn);
                QIcon(path).paint(&painter, drawn.rect());
                painter.end();
                // Enough of the drawing contrasts with the face to make its shape out.
                int inked = 0;
                int standing = 0;
                for (int y = 0; y < 16; ++y) {
                    for (int x = 0; x < 16; ++x) {
                        const QColor pixel = drawn.pixelColor(x, y);
                        if (pixel != under) {
                            ++inked;
                            standing += ContrastRatio(pixel, under) >= 3 ? 1 : 0;
                        }
                    }
                }
                EXPECT_GE(standing * 4, inked) << standing << " of " << inked;
            }
        }
    }
}

}  // namespace
