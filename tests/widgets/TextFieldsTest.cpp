// Text fields and cells: input filters set on the fields, mail-domain completion,
// the grey background of disabled fields, mouse-transparent fields, and vertical
// centring of cell text.

#include "core/helpers/OnlyNumberFormatter.h"
#include "core/helpers/XStringFomatter.h"
#include "core/widgets/GrayTextField.h"
#include "core/widgets/MailTextField.h"
#include "core/widgets/TextFieldCenterVertical.h"
#include "core/widgets/VerticallyCenteredTFCell.h"
#include "core/widgets/YRTextField.h"

#include "tests/widgets/WidgetTestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// typeText sends one key per character, so the filter judges each edit on its own: in "12a3.4" the
// "a" and the "." are refused while the digits after them still go in, which leaves "1234".
TEST(TextFieldFormatterTest, FieldsRefuseEditsTheirFilterRejects)
{
    const struct {
        const char* name;
        // A factory and not a ready validator, because each field gets its own instance with that
        // field as its parent.
        std::function<QValidator*(QObject*)> make;
        const char* typed;
        const char* shown;
    } cases[] = {
        { "at most five characters",
            [](QObject* parent) {
                // With a limit of 5 the keys "f", "g" and "h" are refused one by one and the first
                // five letters stay.
                auto* f = new XStringFomatter(parent);
                f->setMaxLength(5);
                return f;
            },
            "abcdefgh", "abcde" },
        { "letters and digits only (the default pattern)",
            [](QObject* parent) { return new XStringFomatter(parent); }, "ab-c d9_", "abcd9" },
        { "digits only", [](QObject* parent) { return new OnlyNumberFormatter(parent); }, "12a3.4", "1234" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GrayTextField gray;
        MailTextField mail;
        // The casts give both list elements one type; a braced list of two different pointer types
        // would not compile here.
        for (QLineEdit* field : { static_cast<QLineEdit*>(&gray), static_cast<QLineEdit*>(&mail) }) {
            field->setValidator(c.make(field));
            widgettest::typeText(field, QString::fromUtf8(c.typed));
            EXPECT_EQ(field->text(), QString::fromUtf8(c.shown));
        }
    }
}

// The domains carry their own "@", so a completion is the text before the first "@" followed by
// the domain as it stands.
TEST(MailTextFieldTest, CompletionsJoinTheNameWithEachDomain)
{
    const QStringList& domains = MailTextField::mailDomains();
    // Fatal on purpose: the loop further down indexes domains[0] to domains[6].
    ASSERT_EQ(domains.size(), 7);
    for (const QString& domain : domains) {
        EXPECT_TRUE(domain.startsWith(QLatin1Char('@'))) << domain.toStdString();
        EXPECT_EQ(domain.count(QLatin1Char('@')), 1);
    }
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        { "alice", "alice" }, // no "@": the whole text
        { "alice@gm", "alice" }, // the part before the "@"
        { "alice@", "alice" },
        { "a@b@c", "a" }, // the first "@" counts
        { "@mail", "" },
    };
    for (const auto& c : cases) {
        const QStringList got = MailTextField::completionsForText(QString::fromUtf8(c.text));
        // Stops before got[i] could read past a shorter list. The order counts as well, since
        // entry i must end in domain i.
        ASSERT_EQ(got.size(), 7) << c.text;
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(got[i], QString::fromUtf8(c.name) + domains[i]) << c.text;
    }
}

// The field builds its list while keys arrive, and the completer's activated signal writes the
// chosen entry back into the field.
TEST(MailTextFieldTest, TypingOffersCompletionsAndChoosingOneReplacesTheText)
{
    QWidget window;
    auto* field = new MailTextField(&window);
    field->resize(240, 24);
    window.resize(300, 80);
    window.show();

    // The "g" after the "@" does not narrow the offer: the name is still "bob" and all seven rows
    // stay in the popup.
    widgettest::typeText(field, QStringLiteral("bob@g"));
    EXPECT_EQ(field->suggestArray(), MailTextField::completionsForText(QStringLiteral("bob")));
    QAbstractItemView* popup = field->mailCompleter()->popup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_FALSE(popup->currentIndex().isValid()); // none preselected
    EXPECT_EQ(popup->model()->rowCount(), 7);

    // Starts at a value other than -1, so the check shows that completions() wrote "no selection"
    // through the pointer.
    int selected = 5;
    field->completions(&selected);
    EXPECT_EQ(selected, -1);

    const QString chosen = field->suggestArray().at(4);
    // Emitting the signal takes the place of picking a row in the popup. The QString argument
    // selects the text overload of activated, not the one that takes a model index.
    emit field->mailCompleter()->activated(chosen);
    EXPECT_EQ(field->text(), chosen);
    // The popup is a window of its own, so it is closed before the test ends.
    popup->hide();
}

// A completion goes through the validator as a whole: it replaces the text if accepted, and if
// refused the typed text stays uncut.
TEST(MailTextFieldTest, AChosenCompletionPassesTheFieldsFilter)
{
    MailTextField field;
    auto* filter = new XStringFomatter(&field);
    // The pattern has to admit "@" and ".", which the default letters-and-digits pattern would
    // refuse in any address.
    filter->setRegex(QStringLiteral("^[a-zA-Z0-9@._-]*$"));
    filter->setMaxLength(10);
    field.setValidator(filter);
    widgettest::typeText(&field, QStringLiteral("bob"));
    const QString tooLong = QStringLiteral("bob@outlook.com");
    emit field.mailCompleter()->activated(tooLong);
    EXPECT_EQ(field.text(), "bob");
    emit field.mailCompleter()->activated(QStringLiteral("bob@qq.com"));
    EXPECT_EQ(field.text(), "bob@qq.com");
}

TEST(GrayTextFieldTest, DisabledFieldsShowTheWindowBackground)
{
    GrayTextField field;
    // The application's palette for this kind of widget, unaffected by what the field sets on
    // itself, so it serves as the reference before, during and after disabling.
    const QPalette app = QApplication::palette(&field);
    EXPECT_EQ(
        field.palette().color(QPalette::Active, QPalette::Base), app.color(QPalette::Active, QPalette::Base));
    field.setEnabled(false);
    // The disabled Base colour is compared with the active Window colour, so the field blends into
    // an enabled window.
    EXPECT_EQ(field.palette().color(QPalette::Disabled, QPalette::Base),
        app.color(QPalette::Active, QPalette::Window));
    field.setEnabled(true);
    EXPECT_EQ(
        field.palette().color(QPalette::Active, QPalette::Base), app.color(QPalette::Active, QPalette::Base));
}

TEST(YRTextFieldTest, ClicksGoToTheViewBehind)
{
    QWidget parent;
    parent.resize(200, 100);
    auto* field = new YRTextField(&parent);
    field->setGeometry(10, 10, 100, 24);
    parent.show();
    // The point (20, 20) lies inside the field's rectangle, yet childAt passes over widgets that
    // are transparent for mouse events and finds no child.
    EXPECT_EQ(parent.childAt(QPoint(20, 20)), nullptr);
    // childAt also skips hidden children, so this rules out that the field was missed merely for
    // not being shown.
    EXPECT_TRUE(field->isVisible());
}

TEST(TextFieldCenterVerticalTest, TogglesTheVerticalAlignmentOnly)
{
    QLineEdit field;
    // Starts with a horizontal flag other than the default, so losing it while the vertical flag
    // changes would show.
    field.setAlignment(Qt::AlignRight | Qt::AlignTop);
    TextFieldCenterVertical::setVerticalCentering(&field, true);
    EXPECT_EQ(field.alignment(), Qt::AlignRight | Qt::AlignVCenter);
    TextFieldCenterVertical::setVerticalCentering(&field, false);
    EXPECT_EQ(field.alignment(), Qt::AlignRight | Qt::AlignTop);
}

TEST(VerticallyCenteredTFCellTest, TextLowerThanTheFrameIsCentred)
{
    VerticallyCenteredTFCell cell;
    cell.setText(QStringLiteral("Front door"));
    // Measured from the cell's own font, because the height differs between systems. A height of
    // 16, for instance, puts the top at 100 + (40 - 16) / 2 = 112.
    const qreal lineHeight = QFontMetricsF(cell.font()).height();

    const QRectF tall(10, 100, 120, 40);
    const QRectF title = cell.titleRectForBounds(tall);
    EXPECT_DOUBLE_EQ(title.height(), lineHeight);
    EXPECT_DOUBLE_EQ(title.top(), 100 + (40 - lineHeight) / 2);

    // A frame no taller than the text keeps the base rectangle.
    const QRectF low(10, 100, 120, lineHeight / 2);
    EXPECT_DOUBLE_EQ(cell.titleRectForBounds(low).top(), 100);
    EXPECT_DOUBLE_EQ(cell.titleRectForBounds(low).height(), lineHeight / 2);

    // Drawn text lands in the middle band of the frame.
    QImage image(120, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    cell.setTextColor(Qt::black);
    {
        // The inner block ends the painter before the pixels are read and the image is filled
        // again.
        QPainter painter(&image);
        cell.drawInteriorWithFrame(painter, QRectF(0, 0, 120, 40));
    }
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                // Rows are scanned downwards, so the first dark row stays in top and the last one
                // ends up in bottom.
                top = top < 0 ? y : top;
                bottom = y;
            }
    // A blank picture would leave bottom at -1, which passes the upper limit below, so the test
    // stops here if nothing was drawn.
    ASSERT_GE(top, 0);
    EXPECT_GT(top, 5);
    EXPECT_LT(bottom, 35);

    // Highlighted on a dark background the text is white.
    image.fill(Qt::black);
    // The text colour set earlier is still black, which would be invisible on this background;
    // light pixels can only come from the highlighted state.
    cell.setHighlighted(true);
    cell.setDarkBackground(true);
    {
        QPainter painter(&image);
        cell.drawInteriorWithFrame(painter, QRectF(0, 0, 120, 40));
    }
    bool white = false;
    for (int y = 0; y < image.height() && !white; ++y)
        for (int x = 0; x < image.width() && !white; ++x)
            white = qGray(image.pixel(x, y)) > 200;
    EXPECT_TRUE(white);
}

} // namespace
