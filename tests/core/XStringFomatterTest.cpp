/*
 * Checks two text filters that can be asked about a string directly or set as validators, so that
 * a QLineEdit refuses edits. XStringFomatter joins a maximum length with a pattern, or with a
 * character set that takes the pattern's place once given; negation turns the pattern or set test
 * around but not the length limit. OnlyNumberFormatter accepts nothing but ASCII digits. Both
 * judge the whole text as it would stand after an edit and accept an empty one by default, so a
 * field can be cleared.
 */
#include "core/helpers/XStringFomatter.h"
#include "core/helpers/OnlyNumberFormatter.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Types the text into the field one character at a time, as the keyboard would.
void type(QLineEdit& field, const QString& text)
{
    // insert() has the validator judge the resulting text, so a refused character is left out and
    // the next one is still tried.
    for (QChar c : text)
        field.insert(QString(c));
}

} // namespace

TEST(XStringFomatterTest, DefaultsAcceptLettersAndDigitsOfAnyLength)
{
    XStringFomatter filter;
    // This is the largest signed 32-bit integer, so by default the length is in effect unlimited.
    EXPECT_EQ(filter.maxLength(), 2147483647);
    EXPECT_EQ(filter.regex(), QStringLiteral("^[a-zA-Z0-9]*$"));
    EXPECT_FALSE(filter.charSet().has_value());
    EXPECT_FALSE(filter.isNegate());

    const struct {
        const char* text;
        bool accepted;
    } cases[] = { { "", true }, { "abc123", true }, { "abc-1", false }, { "a b", false } };
    for (const auto& c : cases)
        EXPECT_EQ(filter.isPartialStringValid(QString::fromLatin1(c.text), nullptr, nullptr), c.accepted)
            << c.text;
}

TEST(XStringFomatterTest, LengthLimitIsNeverInverted)
{
    XStringFomatter filter;
    filter.setMaxLength(5);
    EXPECT_TRUE(filter.isPartialStringValid(QStringLiteral("abcde"), nullptr, nullptr));
    EXPECT_FALSE(filter.isPartialStringValid(QStringLiteral("abcdef"), nullptr, nullptr));
    filter.setNegate(true);
    // Negation asks for text that does not match letters and digits only, so the hyphen is what
    // makes a-c pass.
    EXPECT_TRUE(filter.isPartialStringValid(QStringLiteral("a-c"), nullptr, nullptr));
    EXPECT_FALSE(filter.isPartialStringValid(QStringLiteral("abcde"), nullptr, nullptr));
    // The hyphens satisfy the negated pattern, so the six characters alone cause the refusal.
    // Inverting the combined result instead would accept this text.
    EXPECT_FALSE(filter.isPartialStringValid(QStringLiteral("a-c-e-"), nullptr, nullptr));
}

TEST(XStringFomatterTest, FieldsOfTheSystem)
{
    XStringFomatter userName;
    // Inside the brackets $ and * are plain characters; only the * and $ after them mean
    // repetition and the end of the text.
    userName.setRegex(QStringLiteral("^[0-9a-zA-Z-_@$*]*$"));
    userName.setMaxLength(20);
    XStringFomatter port;
    port.setRegex(QStringLiteral("^[0-9]*$"));
    port.setMaxLength(5);
    XStringFomatter server; // must not hold "&" or "="
    // A set test passes when the text holds at least one character of the set. Negated, it passes
    // when the text holds none, so an empty text is accepted.
    server.setCharSet(QStringLiteral("&="));
    server.setNegate(true);
    server.setMaxLength(127);

    // The texts of repeated letters are one over the limit, 21 for 20 and 128 for 127, and
    // otherwise acceptable, so the length decides. The port filter looks at digits and length but
    // not at the number's range, so 65536 passes as five digits.
    const struct {
        XStringFomatter* filter;
        QString text;
        bool accepted;
    } cases[] = {
        { &userName, QStringLiteral("op_1@site*"), true },
        { &userName, QStringLiteral("with space"), false },
        { &userName, QString(21, u'a'), false },
        { &port, QStringLiteral("8080"), true },
        { &port, QStringLiteral("65536"), true },
        { &port, QStringLiteral("808080"), false },
        { &port, QStringLiteral("80a"), false },
        { &server, QStringLiteral("smtp.example.org"), true },
        { &server, QString(), true },
        { &server, QStringLiteral("a=b"), false },
        { &server, QStringLiteral("x&"), false },
        { &server, QString(128, u'a'), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.filter->isPartialStringValid(c.text, nullptr, nullptr), c.accepted) << qPrintable(c.text);
}

TEST(XStringFomatterTest, CharacterSetTestCountsWholeCharacters)
{
    XStringFomatter filter;
    // QString stores this character as two 16-bit units. Testing the units one by one could match
    // another character that shares one of them.
    filter.setCharSet(QStringLiteral("\U0001F600")); // outside the 16-bit range
    // The space would fail the default pattern, so this also shows that the set is used instead of
    // it.
    EXPECT_TRUE(filter.isPartialStringValid(QStringLiteral("smile \U0001F600"), nullptr, nullptr));
    EXPECT_FALSE(filter.isPartialStringValid(QStringLiteral("smile"), nullptr, nullptr));
    // Taking the set away puts the pattern back in charge, and smile passes as plain letters.
    filter.setCharSet(std::nullopt);
    EXPECT_TRUE(filter.isPartialStringValid(QStringLiteral("smile"), nullptr, nullptr));
}

TEST(XStringFomatterTest, ClosingDollarMeansTheEndOfTheText)
{
    // A text field takes a pasted line end as it stands; the pattern must still cover the whole text.
    XStringFomatter port;
    port.setRegex(QStringLiteral("^[0-9]*$"));
    // The getter returns the pattern as it was set, however it is prepared for matching.
    EXPECT_EQ(port.regex(), QStringLiteral("^[0-9]*$"));
    EXPECT_TRUE(port.isPartialStringValid(QStringLiteral("12"), nullptr, nullptr));
    // In Perl-style patterns a plain $ also matches before a final line end, so without stricter
    // anchoring this text would pass as digits.
    EXPECT_FALSE(port.isPartialStringValid(QStringLiteral("12\n"), nullptr, nullptr));
    EXPECT_FALSE(XStringFomatter().isPartialStringValid(QStringLiteral("admin\n"), nullptr, nullptr));

    XStringFomatter price; // an escaped dollar sign stays a literal
    // The pattern proper ends in \$, which asks for a dollar sign after the digits. Taking it for
    // an end mark would refuse 12$.
    price.setRegex(QStringLiteral("^[0-9]+\\$"));
    EXPECT_TRUE(price.isPartialStringValid(QStringLiteral("12$"), nullptr, nullptr));
    EXPECT_FALSE(price.isPartialStringValid(QStringLiteral("12"), nullptr, nullptr));
}

TEST(XStringFomatterTest, BrokenPatternRefusesEverything)
{
    XStringFomatter filter;
    // The bracket is never closed, so the pattern does not compile, and even a plain abc is
    // refused.
    filter.setRegex(QStringLiteral("^[a-z$"));
    EXPECT_FALSE(filter.isPartialStringValid(QStringLiteral("abc"), nullptr, nullptr));
}

TEST(XStringFomatterTest, ValueIsTheTextAndNoReplacementIsOffered)
{
    XStringFomatter filter;
    // Both strings start filled, so the checks show that the call clears them and does not just
    // leave them alone.
    QString replacement = QStringLiteral("old");
    QString error = QStringLiteral("old");
    EXPECT_FALSE(filter.isPartialStringValid(QStringLiteral("-"), &replacement, &error));
    EXPECT_TRUE(replacement.isEmpty());
    EXPECT_TRUE(error.isEmpty());

    QVariant value;
    // The conversion does not apply the filter: the space would fail the default pattern, yet the
    // text comes through.
    EXPECT_TRUE(filter.getObjectValue(&value, QStringLiteral("any text"), nullptr));
    EXPECT_EQ(value.toString(), QStringLiteral("any text"));
    EXPECT_EQ(filter.stringForObjectValue(QStringLiteral("shown")), QStringLiteral("shown"));
}

TEST(XStringFomatterTest, TextFieldRefusesEditsTheFilterRefuses)
{
    QLineEdit field;
    XStringFomatter filter;
    filter.setRegex(QStringLiteral("^[0-9]*$"));
    filter.setMaxLength(5);
    // The field does not take ownership of the validator, so the filter has to live as long as the
    // field uses it.
    field.setValidator(&filter);
    // 1 and 2 go in, a is refused, 3, 4 and 5 fill the field, and 6 and 7 are refused by the
    // length.
    type(field, QStringLiteral("12a34567"));
    EXPECT_EQ(field.text(), QStringLiteral("12345"));
}

TEST(OnlyNumberFormatterTest, AcceptsAsciiDigitsOnly)
{
    OnlyNumberFormatter filter;
    // QChar::isDigit is also true for digits of other scripts, so a test built on it would accept
    // the last three rows. Signs, points and spaces are refused too.
    const struct {
        QString text;
        bool accepted;
    } cases[] = {
        { QString(), true }, { QStringLiteral("0123"), true }, { QStringLiteral("12a"), false },
        { QStringLiteral("-1"), false }, { QStringLiteral("1.5"), false }, { QStringLiteral(" 1"), false },
        { QStringLiteral("\u0661\u0662"), false }, // Arabic-Indic digits
        { QStringLiteral("\uFF11"), false }, // full-width one
        { QStringLiteral("\u0967"), false }, // Devanagari one
    };
    for (const auto& c : cases)
        EXPECT_EQ(filter.isPartialStringValid(c.text, nullptr, nullptr), c.accepted) << qPrintable(c.text);
}

TEST(OnlyNumberFormatterTest, ClearsTheOutParametersAndFiltersATextField)
{
    OnlyNumberFormatter filter;
    QString replacement = QStringLiteral("old");
    QString error = QStringLiteral("old");
    // The out parameters are cleared when the text is accepted as well, not only on refusal.
    EXPECT_TRUE(filter.isPartialStringValid(QStringLiteral("7"), &replacement, &error));
    EXPECT_TRUE(replacement.isEmpty());
    EXPECT_TRUE(error.isEmpty());

    QLineEdit field;
    field.setValidator(&filter);
    type(field, QStringLiteral("5x5-5"));
    EXPECT_EQ(field.text(), QStringLiteral("555"));
}
