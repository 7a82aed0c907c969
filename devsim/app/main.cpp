// kov-devsim: runs a set of simulated cameras and recorders until stopped
// (SIGINT or SIGTERM, or "quit" on standard input), answering the device search
// for all of them. Standard input takes one steering command per line; "help"
// lists them. With --state FILE the accounts that clients change are kept in
// FILE and given back to the devices at the next start.

#include "devsim/device/AccountStateFile.h"
#include "devsim/device/Simulator.h"
#include "devsim/model/DeviceSetReader.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

using kov::devsim::AccountStateFile;
using kov::devsim::ConfigAccess;
using kov::devsim::ConfigReplyEdit;
using kov::devsim::ConfigRequest;
using kov::devsim::DeviceSetReader;
using kov::devsim::Garbage;
using kov::devsim::SdCardPlayer;
using kov::devsim::SimDevice;
using kov::devsim::Simulator;
namespace wire = kov::wire;

namespace {

// Held for a whole line by say(), which is called from the main thread, the input thread and the
// accounts hook, so that their lines do not mix.
std::mutex outputMutex;

void say(const std::string& line)
{
    std::lock_guard lock(outputMutex);
    // std::endl flushes, so a program that reads this output through a pipe gets each answer at
    // once.
    std::cout << line << std::endl;
}

// Nothing in the code ties this text to the commands. A new verb needs an entry here, one in
// deviceVerbs and a branch in command().
const char* kHelp
    = "commands (device = index from \"list\"):\n"
      "  list\n"
      "  alarm DEVICE [CHANNEL] | alarm-end DEVICE [CHANNEL] | pc-alarm DEVICE [CHANNEL]\n"
      "  offline DEVICE | online DEVICE | mute DEVICE on|off\n"
      "  delay DEVICE OPERATION MS | fail DEVICE OPERATION CODE (0 ends it)\n"
      "     OPERATION: realplay stop talk open-talk close-talk ptz get set modify discovery\n"
      "                devinfo search playback download ipclist upgrade import\n"
      "  fail-code DEVICE CODE read|write|both [channel N] STATUS (0 ends it)\n"
      "  delay-code DEVICE CODE read|write|both [channel N] MS (0 ends it)\n"
      "  reply-code DEVICE CODE read|write|both [channel N] [slot N] EDIT, EDIT one of\n"
      "     result VALUE | value KEY VALUE [KEY VALUE ...] | raw TEXT | long LENGTH | off\n"
      "     (CODE: a camera's NET_CFG_ or a recorder's NVR_CFG_ number; channel: only the\n"
      "      recorder requests of that channel or alarm type; slot: the camera answer slot\n"
      "      raw and long replace; long: a text of LENGTH bytes)\n"
      "  codes DEVICE [clear] (the configuration codes read and written, with a recorder\n"
      "     request's input in hexadecimal) | steer-clear DEVICE\n"
      "  channel DEVICE CHANNEL ENABLED(0/1) CONNECTED(0/1)\n"
      "  garbage DEVICE noise|oversized|truncated\n"
      "  restart DEVICE [MS] (off the network for MS, then back)\n"
      "  records DEVICE on|off (off: record searches find nothing)\n"
      "  card-recording DEVICE on|off (on: a camera's storage-place write answers setResult -5)\n"
      "  wifi-aps DEVICE [AP ...] (what the next Wi-Fi scan finds, each NAME+MAC+SIGNAL+FIELD+TYPE)\n"
      "  download-fail DEVICE PERCENT (0 ends it) | download-rate DEVICE BYTES_PER_S (0: unlimited)\n"
      "  http DEVICE status PREFIX CODE | http DEVICE cut PREFIX BYTES | http DEVICE stall PREFIX MS\n"
      "     | http DEVICE length PREFIX BYTES (a filler body of that length, made on the fly)\n"
      "     | http DEVICE clear (the web pages on the device's address and web port; PREFIX: the\n"
      "       paths that begin with it, \"/\" every path; each command sets that prefix's steering whole)\n"
      "  http-paths DEVICE [clear] (the paths asked for, oldest first)\n"
      "  nvr-info DEVICE model|version|firmware|patch [TEXT] (a recorder's device record; no TEXT\n"
      "     empties the field; a recorder's own configuration export is served as /config.bin)\n"
      "  received DEVICE\n"
      "  playback-commands DEVICE (the playback commands a recorder received, oldest first)\n"
      "  sd DEVICE start-result N | start-message on|off | picture-delta BYTES | page-limit N (-1: ten)\n"
      "     | searches [clear] (the start indexes of the SD-card searches, oldest first)\n"
      "  quit";

// Longest text a "long" reply edit makes (far past any reply buffer).
constexpr long kMaxLongReply = 1024 * 1024;

// Bytes as lower-case hexadecimal digits.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    // The unsigned type matters: byte 0xE9 gives the indexes 14 and 9 and so "e9", while a
    // negative char would index before the table.
    for (const unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Writes `access` on a match alone. The caller leaves its variable unset until then, so it must
// not read it after false.
bool accessNamed(const std::string& name, ConfigAccess& access)
{
    static const std::pair<const char*, ConfigAccess> names[] = {
        { "read", ConfigAccess::Read },
        { "write", ConfigAccess::Write },
        { "both", ConfigAccess::Both },
    };
    for (const auto& [n, a] : names) {
        if (name == n) {
            access = a;
            return true;
        }
    }
    return false;
}

// The per-code steering commands; false (with a usage line said) when the line is malformed.
bool steerCode(SimDevice& d, const std::string& verb, std::istringstream& in)
{
    // The line is read strictly in order: code, direction, an optional channel, then the value or
    // the edit. "fail-code 0 25 read channel 2 7" arrives here after the device index and gives
    // code 25, Read, channel 2 and value 7. The device is touched after its arguments have been
    // parsed, so a malformed line changes nothing.
    int code = 0;
    std::string direction;
    ConfigAccess access;
    if (!(in >> code >> direction) || !accessNamed(direction, access))
        return false;
    kov::devsim::ConfigSelector channel;
    // One letter is enough to spot the optional channel, since what may follow otherwise is a
    // number or a word with another first letter. Without it the selector keeps its default value.
    if (in >> std::ws && in.peek() == 'c') {
        std::string word;
        int n = 0;
        if (!(in >> word >> n) || word != "channel")
            return false;
        channel = n;
    }
    if (verb == "fail-code" || verb == "delay-code") {
        // Both commands take a number from 0 up. Zero is passed on like any other value, and it is
        // the value that ends the steering.
        long value = -1;
        if (!(in >> value) || value < 0)
            return false;
        if (verb == "fail-code")
            d.failConfig(code, access, int(value), channel);
        else
            d.delayConfig(code, access, std::chrono::milliseconds(value), channel);
        return true;
    }
    ConfigReplyEdit edit;
    std::string kind;
    in >> kind;
    // The slot comes before the kind of edit, so the kind is read a second time after it: "slot 2
    // raw abc" sets the slot to 2 and the kind to "raw".
    if (kind == "slot") {
        if (!(in >> edit.slot))
            return false;
        in >> kind;
    }
    if (kind == "off") {
        // No edit at all is passed here, which differs from an edit whose fields are empty.
        d.editConfigReply(code, access, std::nullopt, channel);
        return true;
    }
    if (kind == "result") {
        std::string value;
        if (!(in >> value))
            return false;
        edit.result = value;
    } else if (kind == "value") {
        std::string key;
        std::string value;
        // Pairs are taken until the line ends. A repeated key keeps its last value, a key without
        // a value is dropped, and a line without one full pair is malformed.
        while (in >> key >> value)
            edit.values[key] = value;
        if (edit.values.empty())
            return false;
    } else if (kind == "raw") {
        std::string text;
        // Takes the rest of the line with its inner spaces, so nothing can follow it. An empty
        // rest is accepted and sets an empty raw text.
        std::getline(in >> std::ws, text);
        edit.raw = text;
    } else if (kind == "long") {
        long length = -1;
        // The length is checked before the string is made, so a mistyped number cannot ask for a
        // huge allocation.
        if (!(in >> length) || length < 0 || length > kMaxLongReply)
            return false;
        edit.raw = std::string(size_t(length), 'x');
    } else {
        return false;
    }
    d.editConfigReply(code, access, edit, channel);
    return true;
}

// The web-page steering commands; false when the line is malformed.
bool steerHttp(SimDevice& d, std::istringstream& in)
{
    std::string kind;
    in >> kind;
    // Tested first because "clear" takes neither a prefix nor a value, which the checks below
    // demand.
    if (kind == "clear") {
        d.http().clearSteering();
        return true;
    }
    std::string prefix;
    long value = -1;
    if (!(in >> prefix >> value) || value < 0 || prefix.empty() || prefix[0] != '/')
        return false;
    // Starts from a fresh object and fills one field. After "status / 503" a "stall / 200"
    // therefore sends a steering that holds the stall alone.
    kov::devsim::HttpSteering steering;
    // Zero and 100 to 599 are accepted. Any other status fails this test, matches none of the
    // kinds below and ends at the final return as malformed.
    if (kind == "status" && (value == 0 || (value >= 100 && value <= 599)))
        steering.status = int(value);
    else if (kind == "cut")
        steering.cutAfter = uint64_t(value);
    else if (kind == "stall")
        steering.stall = std::chrono::milliseconds(value);
    else if (kind == "length")
        steering.bodyLength = uint64_t(value);
    else
        return false;
    d.http().steer(prefix, steering);
    return true;
}

// The SD-card steering and log commands; false when the line is malformed.
bool steerSdCard(SdCardPlayer& card, std::istringstream& in)
{
    std::string what;
    if (!(in >> what))
        return false;
    if (what == "searches") {
        std::string clear;
        in >> clear;
        // Both forms print the indexes: the wish to clear goes into the same call that returns
        // them. The clear forms of "codes" and "http-paths" print no entries.
        std::string line = "sd searches:";
        for (int32_t index : card.searchStartIndexes(clear == "clear"))
            line += " " + std::to_string(index);
        say(line);
        return true;
    }
    // Works on a copy of the present steering and changes one field, so settings from earlier
    // commands stay in force. The web-page steering, in contrast, is replaced whole.
    SdCardPlayer::Steering steering = card.steering();
    if (what == "start-message") {
        std::string onOff;
        if (!(in >> onOff) || (onOff != "on" && onOff != "off"))
            return false;
        steering.startMessage = onOff == "on";
    } else {
        long value = 0;
        // Negative numbers are valid here, for instance a page limit of -1 or a smaller picture.
        // The bounds also keep the value within int for the casts below.
        if (!(in >> value) || value < -1000000 || value > 1000000)
            return false;
        if (what == "start-result")
            steering.startResult = int32_t(value);
        else if (what == "picture-delta")
            steering.pictureBytesDelta = int(value);
        else if (what == "page-limit")
            steering.pageLimit = int(value);
        else
            return false;
    }
    card.setSteering(steering);
    return true;
}

// Maps the short names listed in the help to wire operations, and like accessNamed() leaves `op`
// untouched when nothing matches.
bool operationNamed(const std::string& name, wire::Operation& op)
{
    static const std::pair<const char*, wire::Operation> names[] = {
        { "realplay", wire::Operation::RealPlay },
        { "stop", wire::Operation::StopRealPlay },
        { "talk", wire::Operation::Talk },
        { "open-talk", wire::Operation::OpenTalk },
        { "close-talk", wire::Operation::CloseTalk },
        { "ptz", wire::Operation::Ptz },
        { "get", wire::Operation::GetConfig },
        { "set", wire::Operation::SetConfig },
        { "modify", wire::Operation::ModifyLogin },
        { "discovery", wire::Operation::Discovery },
        { "devinfo", wire::Operation::GetDevInfo },
        { "search", wire::Operation::SearchRecords },
        { "playback", wire::Operation::StartPlayback },
        { "download", wire::Operation::Download },
        { "ipclist", wire::Operation::GetIpcList },
        { "upgrade", wire::Operation::UpgradeIpc },
        { "import", wire::Operation::ImportConfig },
    };
    for (const auto& [n, o] : names) {
        if (name == n) {
            op = o;
            return true;
        }
    }
    return false;
}

// Runs one line: the verb is checked first, then the device index, then the verb's own arguments.
// A branch that ends normally falls through to the final "ok"; branches that report an error or
// end with a summary line return before it. The main thread calls this once before the input
// thread starts, and after that the input thread alone does.
void command(Simulator& sim, const std::string& line)
{
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb.empty())
        return;
    if (verb == "help") {
        say(kHelp);
        return;
    }
    if (verb == "quit") {
        // Sends the process the same signal an outside stop would, so both ways end in one
        // shutdown path. SIGTERM is blocked, so it stays pending until the main thread reaches
        // sigwait.
        kill(getpid(), SIGTERM);
        return;
    }
    if (verb == "list") {
        for (size_t i = 0; i < sim.deviceCount(); ++i) {
            SimDevice& d = sim.device(i);
            say(std::to_string(i) + ": " + (d.isRecorder() ? "recorder " : "camera ") + d.profile().name
                + " at " + d.address() + ":" + std::to_string(d.port()) + (d.isOnline() ? "" : " (offline)"));
        }
        return;
    }
    // Looked up before the index is read, so a misspelt verb is reported as unknown and not as a
    // missing device. A verb left out here never reaches its branch below.
    static const char* deviceVerbs[] = { "alarm", "alarm-end", "pc-alarm", "offline", "online", "mute",
        "delay", "fail", "fail-code", "delay-code", "reply-code", "codes", "steer-clear", "channel",
        "garbage", "received", "playback-commands", "restart", "records", "card-recording", "download-fail",
        "download-rate", "wifi-aps", "http", "http-paths", "nvr-info", "sd" };
    if (std::find(std::begin(deviceVerbs), std::end(deviceVerbs), verb) == std::end(deviceVerbs)) {
        say("unknown command; try \"help\"");
        return;
    }
    size_t index = 0;
    // An index of -1 wraps to the largest size_t, so the range check refuses it as well.
    if (!(in >> index) || index >= sim.deviceCount()) {
        say("no such device; try \"list\"");
        return;
    }
    SimDevice& d = sim.device(index);
    // The alarm commands may leave the channel out and then use 0.
    int channel = 0;
    if (verb == "alarm" || verb == "alarm-end" || verb == "pc-alarm") {
        in >> channel;
        if (verb == "alarm")
            d.raiseAlarm(channel);
        else if (verb == "alarm-end")
            d.endAlarm(channel);
        else
            d.raisePcAudioAlarm(channel);
    } else if (verb == "offline" || verb == "online") {
        d.setOnline(verb == "online");
    } else if (verb == "mute") {
        std::string onOff;
        in >> onOff;
        // Just the word "on" mutes; another word, or none, ends the muting. card-recording reads
        // its word in the same way.
        d.setMute(onOff == "on");
    } else if (verb == "delay" || verb == "fail") {
        std::string name;
        long value = 0;
        wire::Operation op;
        // `op` has no value until operationNamed() finds the name, so the usage line is said and
        // the branch left before it could be used.
        if (!(in >> name >> value) || !operationNamed(name, op)) {
            say("usage: " + verb + " DEVICE OPERATION VALUE");
            return;
        }
        if (verb == "delay")
            d.setDelay(op, std::chrono::milliseconds(value));
        else
            d.setFailure(op, int(value));
    } else if (verb == "fail-code" || verb == "delay-code" || verb == "reply-code") {
        if (!steerCode(d, verb, in)) {
            say("usage: " + verb + " DEVICE CODE read|write|both ...; try \"help\"");
            return;
        }
    } else if (verb == "steer-clear") {
        d.clearConfigSteering();
    } else if (verb == "codes") {
        std::string clear;
        if (in >> clear && clear == "clear") {
            d.clearConfigRequests();
        } else {
            // One line per request, with the final "ok" marking the end of the list. Input bytes
            // are printed in hexadecimal because they could otherwise contain line breaks or
            // unprintable characters.
            for (const ConfigRequest& r : d.configRequests())
                say((r.write ? "write " : "read ") + std::to_string(r.code) + " status "
                    + std::to_string(r.status) + (r.input.empty() ? "" : " input " + hex(r.input)));
        }
    } else if (verb == "channel") {
        int enabled = 0;
        int connected = 0;
        in >> channel >> enabled >> connected;
        // Numbers left out count as 0: "channel 0 2 1" sets channel 2 of device 0 to enabled but
        // not connected.
        d.setChannelState(channel, enabled != 0, connected != 0);
    } else if (verb == "garbage") {
        std::string kind;
        in >> kind;
        // A word other than these two, or no word, sends noise.
        d.sendGarbage(kind == "oversized" ? Garbage::Oversized
                : kind == "truncated"     ? Garbage::Truncated
                                          : Garbage::Noise);
    } else if (verb == "restart") {
        long ms = -1;
        // The time is optional. When it is missing or negative, the restart uses the time the
        // device already has.
        if (in >> ms && ms >= 0)
            d.setRestartTime(std::chrono::milliseconds(ms));
        d.restart();
    } else if (verb == "nvr-info") {
        std::string field;
        std::string text;
        in >> field;
        std::getline(in >> std::ws, text);
        // A copy is edited and handed back after a known field was named, so the other fields keep
        // their contents and a usage error changes nothing.
        tagNvrDevInfo info = d.recorderInfo();
        const auto put = [&text](char* to, size_t size) {
            // Clearing the field first and copying at most size - 1 bytes keeps a zero at the end:
            // a field of 16 bytes takes 15 characters. An empty text leaves the field all zero.
            std::memset(to, 0, size);
            std::memcpy(to, text.data(), std::min(text.size(), size - 1));
        };
        if (!d.isRecorder()) {
            say("nvr-info: not a recorder");
            return;
        } else if (field == "model") {
            put(info.model, sizeof info.model);
        } else if (field == "version") {
            put(info.version, sizeof info.version);
        } else if (field == "firmware") {
            put(info.firmware, sizeof info.firmware);
        } else if (field == "patch") {
            put(info.patch, sizeof info.patch);
        } else {
            say("usage: nvr-info DEVICE model|version|firmware|patch [TEXT]");
            return;
        }
        d.setRecorderInfo(info);
    } else if (verb == "wifi-aps") {
        std::vector<std::string> aps;
        // Each word is one access point, so an entry cannot contain a space. Entries are cut to
        // leave room for a terminating zero, and a line without words passes an empty list.
        for (std::string ap; in >> ap;)
            aps.push_back(ap.substr(0, WIFI_AP_TEXT_LEN - 1));
        d.setWifiAccessPoints(std::move(aps));
    } else if (verb == "records") {
        std::string onOff;
        in >> onOff;
        // The test is the reverse of the other on/off commands: just "off" hides the records, and
        // another word or none shows them.
        d.setRecordsHidden(onOff == "off");
    } else if (verb == "card-recording") {
        std::string onOff;
        in >> onOff;
        d.setCardRecording(onOff == "on");
    } else if (verb == "download-fail" || verb == "download-rate") {
        long value = -1;
        if (!(in >> value) || value < 0) {
            say("usage: " + verb + " DEVICE VALUE");
            return;
        }
        if (verb == "download-fail")
            d.setDownloadFailure(double(std::min(value, 100L)) / 100.0);
        else
            d.setDownloadRate(uint64_t(value));
    } else if (verb == "http") {
        if (!steerHttp(d, in)) {
            say("usage: http DEVICE status|cut|stall|length PREFIX VALUE | http DEVICE clear");
            return;
        }
    } else if (verb == "http-paths") {
        std::string clear;
        if (in >> clear && clear == "clear") {
            d.http().clearPaths();
        } else {
            const auto paths = d.http().paths();
            for (const auto& path : paths)
                say("path " + path);
            // The count closes the listing in place of "ok", and playback-commands does the same.
            // Clearing the paths falls through to "ok".
            say("paths: " + std::to_string(paths.size()));
            return;
        }
    } else if (verb == "received") {
        say("ptz commands: " + std::to_string(d.ptzCommands().size()) + ", talk bytes: "
            + std::to_string(d.talkBytes()) + ", configuration writes: " + std::to_string(d.writes().size())
            + ", streams: " + std::to_string(d.streamCount()) + ", playbacks: "
            + std::to_string(d.playbackCount()) + ", camera upgrades: " + std::to_string(d.upgrades().size())
            + ", configuration imports: " + std::to_string(d.imports().size())
            + ", connections: " + std::to_string(d.connectionCount())
            + ", playback commands: " + std::to_string(d.playbackCommands().size()));
        return;
    } else if (verb == "sd") {
        if (!steerSdCard(d.sdCard(), in)) {
            say("usage: sd DEVICE start-result N | start-message on|off | picture-delta BYTES | page-limit N "
                "| "
                "searches [clear]");
            return;
        }
    } else if (verb == "playback-commands") {
        const auto commands = d.playbackCommands();
        for (const auto& c : commands)
            say("playback command " + std::to_string(c.command) + " " + std::to_string(c.value));
        say("playback commands: " + std::to_string(commands.size()));
        return;
    } else {
        // Reached when a verb stands in deviceVerbs but has no branch above.
        say("unknown command; try \"help\"");
        return;
    }
    say("ok");
}

} // namespace

int main(int argc, char** argv)
{
    std::string path = "resources/demo/devices.json";
    std::string statePath;
    // -1 means no download site was asked for and -2 marks a bad command line; 0 to 65535 is the
    // port to use.
    long downloadSitePort = -1;
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails the count test and falls to the final
        // branch, which prints the usage.
        if (std::strcmp(argv[i], "--devices") == 0 && i + 1 < argc) {
            path = argv[++i];
        } else if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc) {
            statePath = argv[++i];
        } else if (std::strcmp(argv[i], "--download-site") == 0 && i + 1 < argc) {
            char* end = nullptr;
            downloadSitePort = std::strtol(argv[++i], &end, 10);
            // strtol stops at the first character it cannot use, so the end test refuses "80x"
            // instead of taking it as 80.
            if (*end != '\0' || downloadSitePort < 0 || downloadSitePort > 65535)
                downloadSitePort = -2;
        } else {
            downloadSitePort = -2;
        }
        if (downloadSitePort == -2) {
            std::fprintf(
                stderr, "usage: %s [--devices FILE] [--state FILE] [--download-site PORT]\n", argv[0]);
            return 2;
        }
    }
    std::string error;
    auto set = DeviceSetReader::readFile(path, error);
    if (!set) {
        std::fprintf(stderr, "kov-devsim: %s\n", error.c_str());
        return 1;
    }
    // The saved accounts go into the device set before the simulator is built from it, so the
    // devices start with them.
    if (!statePath.empty() && !AccountStateFile::apply(statePath, *set, error)) {
        std::fprintf(stderr, "kov-devsim: %s\n", error.c_str());
        return 1;
    }
    // A port of 0 in the device file stands for the default search port.
    if (set->discoveryPort == 0)
        set->discoveryPort = wire::kDefaultDiscoveryPort;

    // Signals are taken by sigwait on the main thread only.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Must come before any thread is started, since new threads inherit the mask. A thread with
    // these signals unblocked could receive one, and its default action would end the process
    // without the orderly stop below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection the client has closed then fails with an error instead of ending the
    // whole process.
    std::signal(SIGPIPE, SIG_IGN);

    Simulator sim(*set);
    std::mutex stateMutex;
    if (!statePath.empty()) {
        // Set before start(), so changes made by the first clients are saved too. The lock lets
        // one save run at a time, and a failed save is reported while the devices keep running.
        // The captured references are to locals of main, which stay alive while the simulator
        // runs.
        sim.setAccountsChangedHook([&sim, &stateMutex, &statePath] {
            std::lock_guard lock(stateMutex);
            std::string failure;
            if (!AccountStateFile::save(statePath, sim, failure))
                say("kov-devsim: " + failure);
        });
    }
    if (!sim.start(true, error)) {
        std::fprintf(stderr, "kov-devsim: %s\n", error.c_str());
        return 1;
    }
    say("kov-devsim: " + std::to_string(sim.deviceCount()) + " devices, device search on "
        + sim.discoveryAddress() + ":" + std::to_string(sim.discoveryPort()));
    if (downloadSitePort >= 0) {
        if (!sim.startDownloadSite(uint16_t(downloadSitePort))) {
            std::fprintf(
                stderr, "kov-devsim: the download site cannot listen on port %ld\n", downloadSitePort);
            return 1;
        }
        say("kov-devsim: firmware download site on http://" + sim.downloadSite().address() + ":"
            + std::to_string(sim.downloadSite().port()));
    }
    // Prints the device list at the start, so the indexes the commands need are known from the
    // output.
    command(sim, "list");

    // Steering from standard input; at its end the devices keep running.
    std::thread([&sim] {
        // The thread uses `sim` by reference and is never joined. That holds because main does not
        // return after this point but leaves through _exit, so `sim` is not destroyed under it.
        std::string line;
        while (std::getline(std::cin, line))
            command(sim, line);
    }).detach();

    int received = 0;
    // Takes a blocked signal synchronously, so the shutdown runs as ordinary code and not inside a
    // signal handler with its limits.
    sigwait(&stopSignals, &received);
    say("kov-devsim: stopping");
    sim.stop();
    std::fflush(stdout);
    // The input thread may still be waiting in getline, so the process ends without running
    // destructors or exit handlers. _exit does not flush stdio either, hence the flush before it.
    _exit(0);
}
