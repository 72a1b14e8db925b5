// tonegen: synthesises sound effects and music loops from CD sources into 16-bit mono PCM WAV files,
// the same bytes on every run.
//   tonegen <source> <output.wav>
//   tonegen --batch <list>      (many sources, see support/ContentBatch.h)
// A "Sound" source mixes its children: "Tone" objects (one note with a start time) and "Melody"
// objects (a sequence of notes written as names and beats); see content/README.md for the keys.
#include "ObjectCD.h"
#include "support/ToolSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using tools::appendLittleEndian;
using tools::SourceReader;

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxSeconds = 120.0;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Note {
    Wave wave = Wave::Sine;
    double start = 0.0;     // seconds
    double duration = 0.1;  // seconds
    double frequency = 440; // Hz at the start
    double toFrequency = 0; // Hz at the end; 0 keeps the start frequency
    double volume = 1.0;
    double attack = 0.005; // seconds to full volume
    double release = 0.02; // seconds from full volume to silence at the end
};

bool readWave(SourceReader& reader, Wave* wave) {
    std::string name = "sine";
    reader.readText("wave", &name);
    const struct {
        const char* name;
        Wave wave;
    } waves[] = {{"sine", Wave::Sine},
                 {"square", Wave::Square},
                 {"triangle", Wave::Triangle},
                 {"saw", Wave::Saw},
                 {"noise", Wave::Noise}};
    for (const auto& entry : waves) {
        if (name == entry.name) {
            *wave = entry.wave;
            return true;
        }
    }
    reader.error("\"wave\" must be sine, square, triangle, saw or noise, not \"" + name + "\"");
    return false;
}

// The envelope and voice keys shared by tones and melodies.
void readVoice(SourceReader& reader, Note& note) {
    readWave(reader, &note.wave);
    reader.readDouble("volume", &note.volume, 0.0, 1.0);
    reader.readDouble("attack", &note.attack, 0.0, 10.0);
    reader.readDouble("release", &note.release, 0.0, 10.0);
}

Note readTone(SourceReader& reader) {
    Note note;
    readVoice(reader, note);
    reader.readDouble("start", &note.start, 0.0, kMaxSeconds);
    reader.readDouble("duration", &note.duration, 0.001, kMaxSeconds, true);
    reader.readDouble("frequency", &note.frequency, 1.0, 20000.0, note.wave != Wave::Noise);
    reader.readDouble("to_frequency", &note.toFrequency, 1.0, 20000.0);
    return note;
}

// The frequency of a note name such as "A4", "C#5" or "Eb3" (equal temperament, A4 = 440 Hz); 0 for
// a name that is not one.
double noteFrequency(const std::string& name) {
    static const int kSemitoneOfLetter[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') {
        return 0.0;
    }
    int semitone = kSemitoneOfLetter[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') {
        return 0.0;
    }
    const int octave = name[at] - '0';
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

// A melody: "notes" is a list of "name:beats" separated by blanks ("-" is a rest), played one after
// another from "start" at "tempo" beats per minute; "repeat" plays the list that many times.
void readMelody(SourceReader& reader, std::vector<Note>& notes) {
    Note voice;
    readVoice(reader, voice);
    double start = 0.0;
    double tempo = 120.0;
    int repeat = 1;
    std::string text;
    reader.readDouble("start", &start, 0.0, kMaxSeconds);
    reader.readDouble("tempo", &tempo, 10.0, 600.0);
    reader.readInt("repeat", &repeat, 1, 100);
    reader.readText("notes", &text, true);
    const double secondsPerBeat = 60.0 / tempo;
    double at = start;
    for (int round = 0; round < repeat && reader.ok(); ++round) {
        size_t cursor = 0;
        while (reader.ok()) {
            cursor = text.find_first_not_of(" \t", cursor);
            if (cursor == std::string::npos) {
                break;
            }
            const size_t end = std::min(text.find_first_of(" \t", cursor), text.size());
            const std::string word = text.substr(cursor, end - cursor);
            cursor = end;
            const size_t colon = word.find(':');
            const std::string name = word.substr(0, colon);
            double beats = 1.0;
            if (colon != std::string::npos) {
                char* stop = nullptr;
                beats = std::strtod(word.c_str() + colon + 1, &stop);
                if (*stop != '\0' || !(beats > 0.0 && beats <= 64.0)) {
                    reader.error("\"" + word + "\" must give from 0 to 64 beats after the \":\"");
                    break;
                }
            }
            if (name != "-") {
                Note note = voice;
                note.frequency = noteFrequency(name);
                if (note.frequency == 0.0) {
                    reader.error("\"" + name + "\" is not a note (such as A4, C#5, Eb3) or a rest \"-\"");
                    break;
                }
                note.start = at;
                note.duration = beats * secondsPerBeat;
                notes.push_back(note);
            }
            at += beats * secondsPerBeat;
        }
    }
}

// One sample of the wave at `phase` (in cycles); noise takes its value from `noise`.
double waveValue(Wave wave, double phase, uint32_t& noise) {
    const double fraction = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine:
        return std::sin(2.0 * kPi * fraction);
    case Wave::Square:
        return fraction < 0.5 ? 1.0 : -1.0;
    case Wave::Triangle:
        return fraction < 0.5 ? 4.0 * fraction - 1.0 : 3.0 - 4.0 * fraction;
    case Wave::Saw:
        return 2.0 * fraction - 1.0;
    case Wave::Noise:
        noise = noise * 1664525u + 1013904223u;
        return static_cast<double>(noise >> 8) / 8388607.5 - 1.0;
    }
    return 0.0;
}

void mixNote(const Note& note, int rate, std::vector<double>& mix, uint32_t& noise) {
    const size_t first = static_cast<size_t>(std::llround(note.start * rate));
    const size_t count = static_cast<size_t>(std::llround(note.duration * rate));
    double phase = 0.0;
    for (size_t i = 0; i < count && first + i < mix.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double progress = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
        const double frequency =
            note.toFrequency > 0.0 ? note.frequency + (note.toFrequency - note.frequency) * progress : note.frequency;
        double envelope = 1.0;
        if (note.attack > 0.0 && t < note.attack) {
            envelope = t / note.attack;
        }
        const double left = note.duration - t;
        if (note.release > 0.0 && left < note.release) {
            envelope = std::min(envelope, left / note.release);
        }
        mix[first + i] += note.volume * envelope * waveValue(note.wave, phase, noise);
        phase += frequency / rate;
    }
}

std::string wavFile(const std::vector<double>& mix, int rate, double gain) {
    const uint32_t dataBytes = static_cast<uint32_t>(mix.size() * 2);
    std::string out = "RIFF";
    appendLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    appendLittleEndian(out, 16, 4);                              // format chunk size
    appendLittleEndian(out, 1, 2);                               // PCM
    appendLittleEndian(out, 1, 2);                               // mono
    appendLittleEndian(out, static_cast<uint32_t>(rate), 4);     // samples per second
    appendLittleEndian(out, static_cast<uint32_t>(rate * 2), 4); // bytes per second
    appendLittleEndian(out, 2, 2);                               // bytes per sample frame
    appendLittleEndian(out, 16, 2);                              // bits per sample
    out += "data";
    appendLittleEndian(out, dataBytes, 4);
    for (double sample : mix) {
        const double clipped = std::max(-1.0, std::min(1.0, sample * gain));
        const auto value = static_cast<int16_t>(std::lround(clipped * 32767.0));
        appendLittleEndian(out, static_cast<uint16_t>(value), 2);
    }
    return out;
}

int makeSound(const GK::ObjectCD& input, const std::vector<std::string>& outputs) {
    SourceReader reader(input);
    int rate = 22050;
    double volume = 0.8;
    int seed = 1;
    double length = 0.0;
    reader.readInt("rate", &rate, 8000, 48000);
    reader.readDouble("volume", &volume, 0.0, 1.0);
    reader.readInt("seed", &seed, 0, 1000000);
    reader.readDouble("length", &length, 0.0, kMaxSeconds);

    std::vector<Note> notes;
    for (const auto& child : input.children) {
        SourceReader part(*child);
        if (child->isType("Tone")) {
            notes.push_back(readTone(part));
        } else if (child->isType("Melody")) {
            readMelody(part, notes);
        } else {
            part.error("a sound holds \"Tone\" and \"Melody\" objects only");
        }
        if (!part.ok()) {
            reader.error("a part of the sound could not be read");
        }
    }
    if (notes.empty() && reader.ok()) {
        reader.error("a sound needs at least one note");
    }
    if (!reader.ok()) {
        return 1;
    }
    // Without "length", the sound ends with its last note; a music loop gives its length in seconds so
    // that it repeats on the beat.
    double end = length;
    if (end == 0.0) {
        for (const Note& note : notes) {
            end = std::max(end, note.start + note.duration);
        }
    }
    if (end > kMaxSeconds) {
        reader.error("the sound would last longer than " + std::to_string(static_cast<int>(kMaxSeconds)) + " s");
        return 1;
    }
    std::vector<double> mix(static_cast<size_t>(std::llround(end * rate)), 0.0);
    uint32_t noise = static_cast<uint32_t>(seed);
    for (const Note& note : notes) {
        mixNote(note, rate, mix, noise);
    }
    return tools::writeFile(outputs[0], wavFile(mix, rate, volume)) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return tools::runGenerator("tonegen", argc, argv, {{"Sound", {".wav"}, makeSound}});
}
