// tonegen: the WAV it writes has the format, length and pitch its source asks for, and bad sources are
// refused.
#include "../content/ContentTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Builds the number from its last byte down, shifting what it has by 8 bits each time: the bytes
// 40 1F (hex) give 1F, then 1F40, which is 8000. The cast to unsigned char keeps a byte of 80 or
// more from being sign-extended over the higher bits. The caller must make sure that at + size
// lies within the bytes, and size may be at most 4.
uint32_t littleEndian(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

std::vector<int16_t> samplesOf(const std::string& wav) {
    std::vector<int16_t> samples;
    // The samples follow a 44-byte header. Testing at + 1 drops an odd last byte and gives an
    // empty list for a file with no samples.
    for (size_t at = 44; at + 1 < wav.size(); at += 2) {
        samples.push_back(static_cast<int16_t>(littleEndian(wav, at, 2)));
    }
    return samples;
}

// Writes the source and its WAV under fixed names, so a second call with the same folder replaces
// both. A failed run is recorded without stopping, and the callers' size checks then guard their
// reads.
std::string makeSound(const testsupport::TempDir& dir, const std::string& input) {
    const std::string source = dir.write("s.wav.tone", input);
    std::string log;
    EXPECT_EQ(contenttest::runTool(VEXHOLD_TONEGEN, {source, dir.path() + "s.wav"}, &log), 0) << log;
    return testsupport::readFile(dir.path() + "s.wav");
}

TEST(Tonegen, WritesMonoPcmOfTheLengthAndPitchItsSpecGives) {
    testsupport::TempDir dir;
    const std::string wav = makeSound(dir, "<begin=Sound>\nrate=8000\n<begin=Tone>\nfrequency=1000\nduration=0.5\n"
                                           "attack=0\nrelease=0\n<end>\n<end>\n");
    // The reads below use fixed offsets up to byte 43, so a shorter file has to stop the test
    // first.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes, the tag and the size field itself.
    EXPECT_EQ(littleEndian(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian(wav, 20, 2), 1u) << "PCM";
    EXPECT_EQ(littleEndian(wav, 22, 2), 1u) << "mono";
    EXPECT_EQ(littleEndian(wav, 24, 4), 8000u);
    EXPECT_EQ(littleEndian(wav, 34, 2), 16u);
    EXPECT_EQ(wav.substr(36, 4), "data");
    EXPECT_EQ(littleEndian(wav, 40, 4), 8000u) << "4000 samples of two bytes";

    const std::vector<int16_t> samples = samplesOf(wav);
    int crossings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        // Counts changes of sign, with zero taken as positive. A tone crosses twice per cycle, so
        // 1000 Hz over 0.5 s is 500 cycles and about 1000 crossings; the tolerance of 2 allows for
        // the two ends.
        crossings += (samples[i - 1] < 0) != (samples[i] < 0) ? 1 : 0;
    }
    EXPECT_NEAR(crossings, 1000, 2) << "1000 Hz for half a second";
}

TEST(Tonegen, AMelodyPlaysItsNotesOnTheBeatAndALoopKeepsItsLength) {
    testsupport::TempDir dir;
    // 120 beats per minute: half a second per beat; the rest in the middle is silent.
    const std::string wav = makeSound(dir, "<begin=Sound>\nrate=8000\nlength=2\n<begin=Melody>\ntempo=120\n"
                                           "notes=A4 -:0.5 A5:0.5\n<end>\n<end>\n");
    const std::vector<int16_t> samples = samplesOf(wav);
    // 2 s at 8000 samples a second. It must be an ASSERT, since loudest indexes up to 16000
    // without a bounds check.
    ASSERT_EQ(samples.size(), 16000u) << "the loop's length, not its last note's end";
    // Peak level over the half-open range from, to. Samples are widened to int so that -32768 has
    // a positive counterpart.
    auto loudest = [&](size_t from, size_t to) {
        int peak = 0;
        for (size_t i = from; i < to; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        }
        return peak;
    };
    // One beat is 4000 samples. A4, given no length, fills one beat, the rest takes 4000 to 6000
    // and A5 takes 6000 to 8000; the second half of the loop is silence.
    EXPECT_GT(loudest(0, 4000), 10000);
    EXPECT_EQ(loudest(4000, 6000), 0);
    EXPECT_GT(loudest(6000, 8000), 10000);
    EXPECT_EQ(loudest(8000, 16000), 0);
}

TEST(Tonegen, RefusesBadSpecs) {
    const char* input = "s.wav.tone";
    const char* wav = "s.wav";
    // Each entry gives a label, the source's name and text, the output's name and a part of the
    // expected message. In the "too long" case a beat at tempo 10 lasts 6 s, so its 128 beats ask
    // for 768 s.
    contenttest::expectToolRefuses(
        VEXHOLD_TONEGEN,
        {
            {"unknown note", input, "<begin=Sound>\n<begin=Melody>\nnotes=C4 H4\n<end>\n<end>\n", wav,
             "\"H4\" is not a note"},
            {"unknown wave", input, "<begin=Sound>\n<begin=Tone>\nwave=bell\nfrequency=440\nduration=1\n<end>\n<end>\n",
             wav, "\"wave\" must be"},
            {"tone without a duration", input, "<begin=Sound>\n<begin=Tone>\nfrequency=440\n<end>\n<end>\n", wav,
             "\"duration\" is missing"},
            {"no notes", input, "<begin=Sound>\n<end>\n", wav, "at least one note"},
            {"too long", input, "<begin=Sound>\n<begin=Melody>\ntempo=10\nnotes=C4:64 C4:64\n<end>\n<end>\n", wav,
             "longer than"},
            {"unknown part", input, "<begin=Sound>\n<begin=Drum>\n<end>\n<end>\n", wav, "Tone\" and \"Melody\""},
        });
}

} // namespace
