#include "platform/host/SoundPlayer.h"

#include "platform/dispatch/DispatchQueue.h"

#include <QFile>

#include <SDL.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Sound files here are short alerts; anything bigger is refused, not loaded.
constexpr qint64 kMaxSoundFileBytes = 16 * 1024 * 1024;
constexpr auto kDrainPoll = std::chrono::milliseconds(20);
// A little more than the length of the sound, to let the device play out its buffer.
constexpr auto kDrainMargin = std::chrono::milliseconds(250);

// One opened output device and the samples it plays; closed when the last
// reference goes.
struct Playback {
    SDL_AudioDeviceID device = 0;
    Uint8* samples = nullptr;
    Uint32 length = 0;

    ~Playback()
    {
        if (device)
            SDL_CloseAudioDevice(device);
        if (samples)
            SDL_FreeWAV(samples);
    }
};

bool initAudio()
{
    // SDL counts its users of a subsystem: this takes one more whenever audio is
    // not running, also after the media engine has shut SDL down.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    return SDL_WasInit(SDL_INIT_AUDIO) != 0 || SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

} // namespace

bool SoundPlayer::play(const QString& path)
{
    QFile file(path);
    if (file.size() > kMaxSoundFileBytes || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || !initAudio())
        return false;

    auto playback = std::make_shared<Playback>();
    SDL_AudioSpec format {};
    SDL_RWops* source = SDL_RWFromConstMem(bytes.constData(), int(bytes.size()));
    if (!source || !SDL_LoadWAV_RW(source, 1, &format, &playback->samples, &playback->length))
        return false;
    format.callback = nullptr; // samples are queued, not pulled
    playback->device = SDL_OpenAudioDevice(nullptr, 0, &format, nullptr, 0);
    if (!playback->device)
        return false;
    if (SDL_QueueAudio(playback->device, playback->samples, playback->length) != 0)
        return false;
    SDL_PauseAudioDevice(playback->device, 0);

    const int bytesPerSecond = format.freq * format.channels * int(SDL_AUDIO_BITSIZE(format.format) / 8);
    const auto length = std::chrono::milliseconds(
        bytesPerSecond > 0 ? qint64(playback->length) * 1000 / bytesPerSecond : 0);
    // Closing the device ends the sound, so it stays open until played out.
    DispatchQueue::global().async([playback, length] {
        const auto deadline = std::chrono::steady_clock::now() + length + kDrainMargin;
        while (SDL_GetQueuedAudioSize(playback->device) > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(kDrainPoll);
        std::this_thread::sleep_for(kDrainMargin);
    });
    return true;
}
