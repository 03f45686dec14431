// The buzzer through SDL audio. The device is opened on the first tone (so
// that start-up does not wait for the sound server) and let go again when the
// program falls idle. The tone lasts as long as the buzzer was on, counted in
// samples, so the beep keeps its length whatever the device's latency.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include "platform/posix/posix.h"

namespace {

constexpr int TONE_HZ = 2000;
constexpr int WANTED_RATE = 48000;
constexpr Uint16 BUFFER_SAMPLES = 512;
constexpr int16_t AMPLITUDE = 6000;
constexpr int64_t UNTIL_OFF = -1;

struct Audio {
    bool unavailable = false;           // no sound device: silent from now on
    SDL_AudioDeviceID device = 0;
    int rate = WANTED_RATE;
    // Shared with the device's callback (under SDL_LockAudioDevice):
    bool sounding = false;
    int64_t samples_left = 0;           // UNTIL_OFF while the buzzer is on
    int64_t samples_played = 0;
    int phase = 0;
    Uint64 on_ms = 0;
};
Audio audio;

void fill(void*, Uint8* stream, int len) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    int n = len / static_cast<int>(sizeof(int16_t));
    int half_period = audio.rate / (2 * TONE_HZ);
    if (half_period < 1) half_period = 1;
    for (int i = 0; i < n; ++i) {
        if (audio.sounding && audio.samples_left != 0) {
            out[i] = (audio.phase / half_period) % 2 ? -AMPLITUDE : AMPLITUDE;
            audio.phase = (audio.phase + 1) % (2 * half_period);
            ++audio.samples_played;
            if (audio.samples_left > 0) --audio.samples_left;
        } else {
            audio.sounding = false;
            out[i] = 0;
        }
    }
}

// Runs `open` with standard error sent nowhere: the sound libraries report a
// missing device or sound server there, and a missing device is silence.
template <typename Open>
auto quietly(Open open) {
    std::fflush(stderr);
    int saved = dup(STDERR_FILENO);
    int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && nowhere >= 0) dup2(nowhere, STDERR_FILENO);
    auto result = open();
    if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    if (nowhere >= 0) close(nowhere);
    return result;
}

bool open_device() {
    if (audio.device) return true;
    if (audio.unavailable) return false;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && quietly([] { return SDL_InitSubSystem(SDL_INIT_AUDIO); }) != 0) {
        audio.unavailable = true;
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = WANTED_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = BUFFER_SAMPLES;
    want.callback = fill;
    audio.device = quietly([&] { return SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE); });
    if (!audio.device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audio.unavailable = true;
        return false;
    }
    audio.rate = have.freq;
    SDL_PauseAudioDevice(audio.device, 0);
    return true;
}

// SDL's audio thread starts with the stop signals blocked, as every thread
// but the main one does.
bool open_device_for_main_thread_signals() {
    if (audio.device) return true;
    posix_block_stop_signals(true);
    bool opened = open_device();
    posix_block_stop_signals(false);
    return opened;
}

}  // namespace

void sdl_audio_buzzer_on() {
    if (!open_device_for_main_thread_signals()) return;
    SDL_LockAudioDevice(audio.device);
    audio.sounding = true;
    audio.samples_left = UNTIL_OFF;
    audio.samples_played = 0;
    audio.phase = 0;
    SDL_UnlockAudioDevice(audio.device);
    audio.on_ms = SDL_GetTicks64();
}

void sdl_audio_buzzer_off() {
    if (!audio.device) return;
    int64_t on_samples = static_cast<int64_t>(SDL_GetTicks64() - audio.on_ms) * audio.rate / 1000;
    SDL_LockAudioDevice(audio.device);
    if (audio.samples_left == UNTIL_OFF) {
        audio.samples_left = on_samples - audio.samples_played;
        if (audio.samples_left <= 0) audio.sounding = false;
    }
    SDL_UnlockAudioDevice(audio.device);
}

bool sdl_audio_settle() {
    if (!audio.device) return true;
    SDL_LockAudioDevice(audio.device);
    bool sounding = audio.sounding;
    SDL_UnlockAudioDevice(audio.device);
    if (sounding) return false;
    SDL_CloseAudioDevice(audio.device);
    audio.device = 0;
    return true;
}

void sdl_audio_close() {
    if (audio.device) SDL_CloseAudioDevice(audio.device);
    audio.device = 0;
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
