// Fuzz target: the names of recording files (core/helpers/KOVVideoFileName),
// read in a zone with summer time (Europe/Berlin). Input: a file name. A name
// that parses with two valid times gives a name again that parses to the same
// kind and times; and where a time falls in the repeated autumn hour, the name
// never reads as ending before it begins when the other reading of that hour
// would not.

#include "fuzz/support/FuzzSupport.h"

#include "core/helpers/KOVVideoFileName.h"

#include <QDateTime>
#include <QList>

void kovfuzz::setUpTarget() { kovfuzz::useTimeZone("Europe/Berlin"); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    int type = 0;
    QDateTime begin;
    QDateTime end;
    if (!KOVVideoFileName::getVideoType(name, &type, &begin, &end) || !begin.isValid() || !end.isValid())
        return 0;
    if (end < begin) {
        // Where a wall-clock reading is ambiguous (the repeated autumn hour), its
        // other instant lies one hour away with the same text.
        const auto readings = [](const QDateTime& date) {
            QList<QDateTime> all { date };
            for (const int shift : { -3600, 3600 }) {
                const QDateTime other = date.addSecs(shift);
                if (other.toString(KOVVideoFileName::kTimePattern)
                    == date.toString(KOVVideoFileName::kTimePattern))
                    all.append(other);
            }
            return all;
        };
        for (const QDateTime& b : readings(begin)) {
            for (const QDateTime& e : readings(end)) {
                KOV_FUZZ_CHECK(e < b,
                    QStringLiteral("%1 reads as %2 to %3, ending before it begins, though %4 to %5 would not")
                        .arg(name, begin.toUTC().toString(Qt::ISODate), end.toUTC().toString(Qt::ISODate),
                            b.toUTC().toString(Qt::ISODate), e.toUTC().toString(Qt::ISODate)));
            }
        }
    }
    const QString again = KOVVideoFileName::videoFileName(type, begin, end);
    int type2 = 0;
    QDateTime begin2;
    QDateTime end2;
    KOV_FUZZ_CHECK(KOVVideoFileName::getVideoType(again, &type2, &begin2, &end2) && type2 == type
            && begin2 == begin && end2 == end,
        QStringLiteral("%1 is named again %2, which reads as %3 %4 %5")
            .arg(name, again)
            .arg(type2)
            .arg(begin2.toString(Qt::ISODate), end2.toString(Qt::ISODate)));
    return 0;
}
