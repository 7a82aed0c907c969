#pragma once

// Version strings: "V" and three decimal numbers separated by points ("V0.1.2"),
// read and compared numerically part by part. Class members only.

#include <QString>

class KOVVersionManager {
public:
    // The application's own version ("V" and the build's version number).
    static QString latestVersion();

    // True when all of "V", major, ".", minor, ".", revision were read (blanks
    // skipped before each part, the letter in either case; text after the
    // revision ignored). Each number that was read is stored; the others are
    // left as they were.
    static bool getVersion(const QString& text, int* major, int* minor, int* revision);

    // -1 when `a` is older than `b`, 1 when newer, 0 when equal; unreadable
    // parts count as 0.
    static int compareVersion(const QString& a, const QString& b);
};
