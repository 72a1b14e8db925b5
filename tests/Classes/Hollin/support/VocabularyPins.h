#pragma once
// Pins of the game's numbered vocabularies (event ids, message ids, counter indices): descriptions and
// save files carry the numbers, so a name must keep its number, and two names must not share one.

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace gametest {

struct VocabularyPin {
    int value;
    int number;
    const char* name;
};

// A name with the number it must keep, and the name as written for the failure message.
// clang-format off
#define VOCABULARY_PIN(name, number) gametest::VocabularyPin{(name), (number), #name}
// clang-format on

inline void expectPinned(std::initializer_list<VocabularyPin> pins) {
    std::set<int> numbers;
    for (const VocabularyPin& pin : pins) {
        EXPECT_EQ(pin.value, pin.number) << pin.name;
        EXPECT_TRUE(numbers.insert(pin.value).second) << pin.name << " shares its number";
    }
}

} // namespace gametest
