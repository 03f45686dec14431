// The buzzer: a square tone of about 2 kHz through the host's sound device,
// for as long as the buzzer is on. Without a sound device it stays silent.
#pragma once

void sdl_audio_buzzer_on();
void sdl_audio_buzzer_off();
// Lets the sound device go once the tone has played out, so that nothing
// keeps running while the program waits; false while a tone is still sounding.
bool sdl_audio_settle();
void sdl_audio_close();
