#pragma once

// Deals with a placeholder file that an earlier run left behind (a crash, or a
// close whose final rewrite failed) before a writer reuses its name: blocks it
// still holds are kept, as a closed file with a rebuilt header and index when
// they can be read, otherwise moved aside under a name no scan deletes.

#include <QString>

class RecordFileRecovery {
public:
    enum class Outcome {
        Absent, // no file of that name
        Empty, // holds no blocks: the name may be reused
        Recovered, // now a closed file under its final name
        MovedAside, // kept under "<placeholder>.damaged-<time>"
        Failed, // could be neither recovered nor moved: the name stays taken
    };

    // Frees `placeholderPath` for a new file. The recovered file's dates come
    // from the file's last change (its end) and its blocks' time stamps.
    static Outcome freePlaceholder(const QString& placeholderPath);
};
