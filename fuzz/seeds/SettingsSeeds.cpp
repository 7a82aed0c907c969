// Seeds of the settings-file, archive, defaults, XML and file-name targets,
// made with the system's own writers (the settings objects, KeyedArchive,
// UserDefaults, the simulated recorder's replies, the recording file names),
// and the regressions of the settings file, the value decoding and the XML
// nesting and of names in the repeated autumn hour.

#include "fuzz/seeds/SeedOutput.h"
#include "fuzz/support/FuzzSupport.h"
#include "fuzz/support/SimProfiles.h"

#include "core/INI/inifile.h"
#include "core/helpers/KOVVideoFileName.h"
#include "core/settings/KOVBasicSetting.h"
#include "core/settings/KOVRecordSetting.h"
#include "devsim/model/PtzState.h"
#include "devsim/model/RecorderConfigStore.h"
#include "libplay/recording/file/RecordFilePaths.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/VariantCodec.h"
#include "sdk/src/protocol/ConfigShapes.h"

#include <QDataStream>
#include <QDateTime>
#include <QIODevice>
#include <QSettings>
#include <QTimeZone>

#include <ctime>

namespace {

QByteArray iniInput(const char* section, const char* key, const char* value, const QByteArray& file)
{
    QByteArray bytes;
    bytes.append(section).append('\0').append(key).append('\0').append(value).append('\0');
    return bytes + file;
}

void makeIniSeeds(SeedOutput& out)
{
    const QString path = out.scratch(QStringLiteral("ini")) + QStringLiteral("/kov.ini");
    KOVBasicSetting basic(path);
    basic.setCapturePathName(QStringLiteral("/home/operator/Pictures/kov"));
    basic.setPollTime(30);
    basic.archive();
    KOVRecordSetting record(path);
    record.setRecordingPathName(QStringLiteral("/home/operator/Videos/kov"));
    record.setEnableLoopRecord(true);
    record.archive();
    write_profile_string("UI", "language", "en", path.toLocal8Bit().constData());
    const QByteArray file = kovfuzz::readFile(path);
    if (file.isEmpty())
        out.failed(QStringLiteral("the settings objects wrote no file"));
    out.seed(
        "ini", QStringLiteral("replace-value"), iniInput("RECORD_DISK", "DISK_PATH_0", "/mnt/disk2", file));
    out.seed("ini", QStringLiteral("new-key"), iniInput("RECORD_DISK", "DISK_PATH_1", "/mnt/disk3", file));
    out.seed("ini", QStringLiteral("new-section"), iniInput("NETWORK", "PORT", "8000", file));
    out.seed("ini", QStringLiteral("empty-file"), iniInput("UI", "language", "zh", QByteArray()));

    // A file cut short inside a section header, a NUL inside the file, and a key
    // that could never be found again once written.
    out.regression("ini", "ini_cut_header", iniInput("Record", "path", "/x", "[Global]\nlang=en\n[Reco"));
    out.regression("ini", "ini_nul_byte",
        iniInput("Record", "path", "/b",
            QByteArray("[Record]\npath=/a\n\0[Other]\nkey=value\nname=door\n[Last]\nx=1\n", 55)));
    out.regression("ini", "ini_blank_key", iniInput("Record", " path", "/x", "[Record]\npath=/a\n"));
}

QVariantMap sampleValues()
{
    QVariantMap nested;
    nested.insert(QStringLiteral("channels"), QVariantList { 1, 2, 3 });
    nested.insert(QStringLiteral("names"), QStringList { QStringLiteral("Door"), QStringLiteral("Yard") });
    QVariantMap values;
    values.insert(QStringLiteral("name"), QStringLiteral("Recorder 1"));
    values.insert(QStringLiteral("id"), 42);
    values.insert(QStringLiteral("big"), qlonglong(1) << 40);
    values.insert(QStringLiteral("unsigned"), uint(7));
    values.insert(QStringLiteral("ratio"), 0.75);
    values.insert(QStringLiteral("on"), true);
    values.insert(QStringLiteral("raw"), QByteArray("\x00\x01\x02", 3));
    values.insert(QStringLiteral("when"), QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC));
    values.insert(QStringLiteral("layout"), nested);
    values.insert(QStringLiteral("none"), QVariant());
    return values;
}

// A value of a type the encoding hands to Qt's own variant stream: the
// encoding's "other" tag, then that stream in a byte array.
QByteArray otherValue(const QByteArray& qtStream)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(VariantCodec::kStreamVersion);
    out << quint8(11) << qtStream;
    return bytes;
}

// Qt's variant stream of lists nested `depth` deep, written without recursion.
QByteArray nestedLists(int depth)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(VariantCodec::kStreamVersion);
    for (int i = 0; i < depth; ++i)
        out << quint32(QMetaType::QVariantList) << qint8(0) << quint32(i + 1 < depth ? 1 : 0);
    return bytes;
}

// Qt's variant stream of a string list that says it holds 2^32 - 1 strings.
QByteArray hugeStringList()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(VariantCodec::kStreamVersion);
    out << quint32(QMetaType::QStringList) << qint8(0) << quint32(0xffffffffu);
    return bytes;
}

// An archive whose one value is `value` in the encoding's own form.
QByteArray archiveHolding(const QByteArray& value)
{
    // The writer's bytes for a one-byte byte array value end in its tag, length and byte.
    QByteArray archive
        = KeyedArchive::archivedData(QStringLiteral("KOVFuzz"), { { QStringLiteral("v"), QByteArray("x") } });
    archive.chop(1 + 4 + 1);
    return archive + value;
}

void makeArchiveSeeds(SeedOutput& out)
{
    // The nested lists are read back as Qt wrote them: a check that the hand-made stream is Qt's form.
    {
        QDataStream in(nestedLists(3));
        in.setVersion(VariantCodec::kStreamVersion);
        QVariant v;
        in >> v;
        if (v.typeId() != QMetaType::QVariantList
            || v.toList().value(0).toList().value(0).typeId() != QMetaType::QVariantList)
            out.failed(QStringLiteral("the nested variant stream is not Qt's form"));
    }
    const QVariantMap values = sampleValues();
    out.seed("keyed_archive", QStringLiteral("device-settings"),
        KeyedArchive::archivedData(QStringLiteral("KOVDeviceSettings"), values));
    QVariantMap outer;
    outer.insert(QStringLiteral("inner"), KeyedArchive::archivedData(QStringLiteral("KOVInner"), values));
    outer.insert(QStringLiteral("hash"), QVariant::fromValue(QVariantHash { { QStringLiteral("k"), 1 } }));
    out.seed("keyed_archive", QStringLiteral("nested-archive"),
        KeyedArchive::archivedData(QStringLiteral("KOVOuter"), outer));
    out.seed(
        "keyed_archive", QStringLiteral("empty"), KeyedArchive::archivedData(QStringLiteral("KOVEmpty"), {}));
    out.seed("keyed_archive", QStringLiteral("one-value"), VariantCodec::toBytes(QVariant(values)));

    out.regression("keyed_archive", "archive_nesting", archiveHolding(otherValue(nestedLists(2000))));
    out.regression("keyed_archive", "archive_huge_count", archiveHolding(otherValue(hugeStringList())));
}

void makeDefaultsSeeds(SeedOutput& out)
{
    const QString folder = out.scratch(QStringLiteral("defaults"));
    {
        UserDefaults defaults(folder + QStringLiteral("/defaults.ini"));
        defaults.setObject(QStringLiteral("secret-from-setup"), QStringLiteral("KOVAdminInitialPassword"));
        defaults.setObject(QStringLiteral("/home/operator/Videos"), QStringLiteral("LastExportFolder"));
        defaults.setObject(3, QStringLiteral("GridLayout"));
        defaults.setObject(true, QStringLiteral("ShowToolbar"));
        defaults.setObject(sampleValues(), QStringLiteral("Window/State%"));
        if (!defaults.synchronize())
            out.failed(QStringLiteral("the defaults were not written"));
    }
    out.seed("user_defaults", QStringLiteral("typical"),
        kovfuzz::readFile(folder + QStringLiteral("/defaults.ini")));
    {
        UserDefaults defaults(folder + QStringLiteral("/one.ini"));
        defaults.setObject(QStringLiteral("x"), QStringLiteral("KOVAdminInitialPassword"));
    }
    out.seed(
        "user_defaults", QStringLiteral("one-key"), kovfuzz::readFile(folder + QStringLiteral("/one.ini")));

    // The key the database reads at its first start, holding lists nested 2,000 deep.
    const QString damaged = folder + QStringLiteral("/damaged.ini");
    {
        QSettings settings(damaged, QSettings::IniFormat);
        settings.setValue(QStringLiteral("KOVAdminInitialPassword"), otherValue(nestedLists(2000)));
    }
    out.regression("user_defaults", "defaults_nesting", kovfuzz::readFile(damaged));
}

void makeXmlSeeds(SeedOutput& out)
{
    using kov::wire::ConfigShapes;
    kov::devsim::RecorderConfigStore store(kovfuzz::simulatedRecorder());
    const std::vector<kov::devsim::PtzState> ptz(4);
    int made = 0;
    for (const int code : ConfigShapes::recorderCodes()) {
        const auto shape = ConfigShapes::recorder(code);
        std::string reply;
        if (!shape || !shape->readable
            || !store.read(code, std::string(size_t(std::max(shape->readInput, 0)), '\0'), reply, ptz)
            || reply.empty() || reply.front() != '<')
            continue;
        out.seed("xml_helper", QStringLiteral("recorder-%1").arg(code), QByteArray::fromStdString(reply));
        ++made;
    }
    if (made == 0)
        out.failed(QStringLiteral("the simulated recorder gave no XML reply"));
    const int depth = 4000;
    out.regression("xml_helper", "xml_nesting",
        "<?xml version=\"1.0\"?><reply><result>0</result><deep>" + QByteArray("<a>").repeated(depth) + "x"
            + QByteArray("</a>").repeated(depth) + "</deep></reply>");
}

void makeNameSeeds(SeedOutput& out)
{
    // Names are read in a zone with summer time; made in it too.
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    const struct {
        const char* name;
        QDateTime begin;
        QDateTime end;
        int type;
    } names[] = {
        { "scheduled", QDateTime(QDate(2024, 5, 1), QTime(10, 0)),
            QDateTime(QDate(2024, 5, 1), QTime(10, 15)), 0 },
        { "spring", QDateTime(QDate(2024, 3, 31), QTime(1, 50)), QDateTime(QDate(2024, 3, 31), QTime(3, 10)),
            1 },
        { "autumn", QDateTime(QDate(2024, 10, 27), QTime(1, 50)),
            QDateTime(QDate(2024, 10, 27), QTime(2, 20)), 2 },
        { "new-year", QDateTime(QDate(2023, 12, 31), QTime(23, 55)),
            QDateTime(QDate(2024, 1, 1), QTime(0, 5)), 0 },
    };
    for (const auto& n : names) {
        out.seed("video_file_name", QLatin1String(n.name),
            KOVVideoFileName::videoFileName(n.type, n.begin, n.end).toUtf8());
        out.seed("video_file_name", QLatin1String(n.name) + QStringLiteral("-final"),
            RecordFilePaths::finalName(n.type, n.begin, n.end).toUtf8());
    }
    qputenv("TZ", zone);
    tzset();
    // From 02:50 summer time to 02:10 winter time, twenty minutes later.
    out.regression("video_file_name", "dst_file_name", "0__2024-10-27_02-50-00___2024-10-27_02-10-00.kov");
}

} // namespace

void makeSettingsSeeds(SeedOutput& out)
{
    makeIniSeeds(out);
    makeArchiveSeeds(out);
    makeDefaultsSeeds(out);
    makeXmlSeeds(out);
    makeNameSeeds(out);
}
