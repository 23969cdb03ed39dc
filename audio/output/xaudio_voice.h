// The platform side of the output: XAudio2 2.9 loaded at run time, one
// mastering voice on the default device and one 6-channel 48 kHz float
// source voice that plays the host's block buffers in place.
#pragma once
#include <cstdint>

struct IXAudio2SourceVoice;

// Opens the engine and both voices and starts the source voice, logging
// "audio: XAudio2 output, ..." on success or one "running silent" line on
// failure (then answers null). Initialises COM (multithreaded) on the
// calling thread first.
IXAudio2SourceVoice* OpenXAudioVoice();

// Buffers the voice still holds (its state read without the sample count).
uint32_t VoiceQueuedBuffers(IXAudio2SourceVoice* voice);
// Queues one block (6144 bytes) that the voice plays from where it lies.
void VoiceQueueBlock(IXAudio2SourceVoice* voice, const float* block);
