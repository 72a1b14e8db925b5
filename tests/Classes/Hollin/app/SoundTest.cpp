// Sounds on the dummy audio device: the mute switches, effect and music events of the "sound_event"
// receiver, effects of hidden objects, and sound slots from ".slot" list files.
#include "app/Sound.h"

#include "GameTestData.h"
#include "LogCapture.h"
#include "Object.h"
#include "app/SoundEventSystem.h"
#include "base/GEAutoreleasePool.h"
#include "platform/SoundEngine.h"
#include "platform/SoundPlayer.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Each test gets three short silent sounds in a folder of its own. The player, the music and the
// mute switches are static state of the whole process, so the shutdown in TearDown stands between
// one test and the next.
class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed assertion in SetUp skips the test's body, so no test runs without a device.
        ASSERT_TRUE(player()->isAvailable()) << "the dummy audio driver should open a device";
        click = sounds.write("click.wav", testsupport::silentWav(8000));
        chime = sounds.write("chime.wav", testsupport::silentWav(8000));
        music = sounds.write("music.wav", testsupport::silentWav(8000));
    }
    void TearDown() override { Sound::shutdown(); }

    static audio::SoundPlayer* player() { return audio::SoundPlayer::sharedPlayer(); }
    // Hands the event straight to the receiver and returns its answer, with no dispatcher between.
    // The sender is an object id that can decide whether an effect is heard; -1 is used where no
    // object sends the event.
    static bool raise(int sender, int id, std::map<std::string, std::string> properties = {}) {
        GK::EventData event;
        event.eventId = id;
        event.eventTarget = "sound_event";
        event.properties = std::move(properties);
        return SoundEventSystem::getInstance()->onEvent(sender, event);
    }

    testsupport::TempDir sounds;
    std::string click;
    std::string chime;
    std::string music;
};

TEST_F(SoundTest, MuteSwitchesSetTheVolumeOnlyWhenTheyChange) {
    Sound::setMusicMuted(true);
    EXPECT_FLOAT_EQ(player()->getBackgroundMusicVolume(), 0.0f);
    // 0.5 is a marker set past the switch: a second mute that wrote the volume again would bring
    // it back to 0.
    player()->setBackgroundMusicVolume(0.5f);
    Sound::setMusicMuted(true);
    EXPECT_FLOAT_EQ(player()->getBackgroundMusicVolume(), 0.5f) << "muting twice sets the volume once";
    Sound::setMusicMuted(false);
    EXPECT_FLOAT_EQ(player()->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FALSE(Sound::isMusicMuted());

    Sound::setEffectsMuted(true);
    EXPECT_FLOAT_EQ(player()->getEffectsVolume(), 0.0f);
    Sound* sound = Sound::create(click);
    sound->play(false);
    EXPECT_FALSE(sound->isPlaying());
    // An effect id of 0 means that nothing was started, which is how a muted sound differs from
    // one that has played.
    EXPECT_EQ(sound->getEffectId(), 0u);
    EXPECT_TRUE(player()->playingEffects().empty()) << "a muted effect starts nothing";
    Sound::setEffectsMuted(false);
    EXPECT_FLOAT_EQ(player()->getEffectsVolume(), 1.0f);
    EXPECT_TRUE(player()->playingEffects().empty()) << "unmuting does not replay it";
    sound->play(true);
    EXPECT_TRUE(sound->isPlaying());
    EXPECT_EQ(player()->playingEffects(), (std::vector<unsigned int>{sound->getEffectId()}));
    Sound::destroy(sound);
    EXPECT_EQ(player()->playingEffects().size(), 1u) << "a destroyed sound leaves its effect playing";
    // Null is accepted and does nothing.
    Sound::destroy(nullptr);
}

TEST_F(SoundTest, EventIdsAndTheirResults) {
    // Event 13 acts and still answers false. It stands once in the table, so both switches are
    // muted after the loop; a second entry would turn them back and break the checks below. The
    // answer alone therefore does not tell whether an event did something.
    struct Case {
        int id;
        bool handled;
    } cases[] = {{1, true},  {2, true},   {3, true},  {4, true},  {5, true},  {10, true}, {11, true},
                 {12, true}, {13, false}, {0, false}, {6, false}, {9, false}, {14, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(raise(-1, c.id, {{"sound_file", click}}), c.handled);
    }
    EXPECT_TRUE(Sound::isEffectsMuted()) << "event 13 flipped both switches";
    EXPECT_TRUE(Sound::isMusicMuted());
    raise(-1, 13);
    EXPECT_FALSE(Sound::isEffectsMuted());
    EXPECT_FALSE(Sound::isMusicMuted());
}

TEST_F(SoundTest, MusicRestartsForANewFileOrAReplayOnly) {
    raise(-1, 10, {{"sound_file", music}, {"loop", "1"}});
    EXPECT_EQ(SoundEventSystem::getCurrentMusic(), music);
    ASSERT_EQ(Mix_PlayingMusic(), 1);
    // The pause is the probe for the steps below: music that was started again is no longer
    // paused, music left alone still is.
    Sound::pauseMusic();
    ASSERT_EQ(Mix_PausedMusic(), 1);

    raise(-1, 10, {{"sound_file", music}, {"loop", "1"}, {"replay", "0"}});
    EXPECT_EQ(Mix_PausedMusic(), 1) << "the same file without replay goes on undisturbed";

    raise(-1, 10, {{"sound_file", music}, {"loop", "1"}});
    EXPECT_EQ(Mix_PausedMusic(), 0) << "an absent replay reads as true: the music starts again";
    EXPECT_EQ(Mix_PlayingMusic(), 1);

    Sound::pauseMusic();
    raise(-1, 10, {{"sound_file", chime}, {"replay", "false"}});
    EXPECT_EQ(Mix_PausedMusic(), 0) << "another file always starts";
    EXPECT_EQ(SoundEventSystem::getCurrentMusic(), chime);

    // Event 12 stops the music and needs no file.
    raise(-1, 12);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(SoundTest, AnEffectOfAHiddenObjectStaysSilent) {
    // The three form a chain: the owner holds the group and the group holds the action. The events
    // name their sender by object id, and for the action, two levels down, the owner's visible
    // flag decides.
    auto* owner = new gametest::TypedObject("Group");
    auto* group = new gametest::TypedObject("ActionGroup");
    auto* action = new gametest::TypedObject("Action");
    owner->retain();
    owner->addChild(group);
    group->addChild(action);
    const std::map<std::string, std::string> effect = {{"sound_file", click}, {"loop", "0"}};

    owner->setVisible(false);
    // A silent effect still counts as handled, so the silence is read from the player's list and
    // not from the answer.
    EXPECT_TRUE(raise(action->getObjectId(), 1, effect));
    EXPECT_TRUE(raise(owner->getObjectId(), 1, effect));
    EXPECT_TRUE(player()->playingEffects().empty()) << "the owner is hidden";
    EXPECT_TRUE(raise(123456, 1, effect));
    EXPECT_TRUE(player()->playingEffects().empty()) << "no object has that id";

    owner->setVisible(true);
    EXPECT_TRUE(raise(action->getObjectId(), 1, effect));
    EXPECT_EQ(player()->playingEffects().size(), 1u) << "an action plays for its visible owner";
    // Event 3 stops the effect started above, so the single one counted below can only be the new
    // one.
    raise(-1, 3);
    group->setVisible(false);
    EXPECT_TRUE(raise(action->getObjectId(), 1, effect));
    EXPECT_EQ(player()->playingEffects().size(), 1u) << "only the owner's own flag counts";

    owner->release();
    ge::GEPoolManager::sharedPoolManager()->pop();
}

TEST_F(SoundTest, SoundSlotsFromEffectsAndListFiles) {
    gametest::GameDataFolder data;
    data.install();
    // Two items with a sound line each make a slot of 2. In broken.slot the second item has a file
    // line instead, so init answers false with a count of 1. The lists are found by their paths in
    // the installed data folder, while the sounds they name lie in the temporary one.
    const std::string list =
        "<begin=Slot>\n<begin=Item>\nsound=" + click + "\n<end>\n<begin=Item>\nsound=" + chime + "\n<end>\n<end>\n";
    data.writeEncoded("sound/cries.slot", list);
    data.writeEncoded("sound/cries.slot.cfg", list);
    data.writeEncoded("sound/broken.slot", "<begin=Slot>\n<begin=Item>\nsound=" + click +
                                               "\n<end>\n<begin=Item>\nfile=x.wav\n<end>\n<end>\n");

    struct Case {
        const char* path;
        bool loads;
        size_t count;
    } cases[] = {
        {"sound/cries.slot", true, 2},
        {"sound/cries.slot.cfg", true, 2}, // ".slot" anywhere makes a list file
        {"sound/broken.slot", false, 1},   // the sounds before the bad child stay
        {"sound/missing.slot", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        gktest::LogCapture log;
        SoundSlot slot;
        EXPECT_EQ(slot.init(c.path), c.loads);
        EXPECT_EQ(slot.getCount(), c.count);
        // A random sound is there whenever the slot holds one, even after a failed init; an empty
        // slot gives null.
        EXPECT_EQ(slot.randomSound() != nullptr, c.count > 0);
        if (std::string(c.path) == "sound/broken.slot") {
            EXPECT_EQ(log.countContaining("ERR", "Cannot Find The Value:[sound]"), 1u) << log.all();
        }
    }

    SoundSlot single;
    // The path names a sound and not a list, so the file itself becomes the slot's only entry.
    // After clear() the slot is empty again and gives null.
    EXPECT_TRUE(single.init(click));
    ASSERT_EQ(single.getCount(), 1u);
    EXPECT_EQ(single.randomSound()->getPath(), click);
    single.clear();
    EXPECT_EQ(single.randomSound(), nullptr);
}

} // namespace
