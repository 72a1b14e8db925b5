/*
 * Walks the recorder singleton through its states, then through its video details, share texts and
 * views. Pause and resume switch between recording and paused until stop, which is final. The
 * journal lists these calls in order, whether or not they changed anything.
 */
#include "VideoRecorder.h"

#include <gtest/gtest.h>

namespace {

TEST(VideoRecorder, PauseAndResumeFollowTheRecordingUntilItStopsAndEveryCallIsJournalled) {
    VideoRecorder* recorder = VideoRecorder::getInstance();
    // The singleton may hold state and journal entries from earlier use; a reset one is already
    // recording.
    recorder->reset();
    EXPECT_EQ(recorder->getState(), VideoRecorder::kRecording);
    recorder->resume();
    EXPECT_EQ(recorder->getState(), VideoRecorder::kRecording);
    recorder->pause();
    recorder->pause();
    EXPECT_EQ(recorder->getState(), VideoRecorder::kPaused);
    recorder->resume();
    EXPECT_EQ(recorder->getState(), VideoRecorder::kRecording);
    recorder->pause();
    recorder->stop();
    recorder->resume();
    recorder->pause();
    EXPECT_EQ(recorder->getState(), VideoRecorder::kStopped) << "a stopped recording stays stopped";

    recorder->setVideoInfo({"Vexhold - Level 1-2 - Easy", "1-2", 2500.0});
    VideoRecorder::ShareTexts texts;
    texts.mailSubject = "subject";
    recorder->setShareTexts(texts);
    recorder->openShareView();
    EXPECT_FALSE(recorder->openWatchView()) << "this host has no recorded video to show";
    EXPECT_EQ(recorder->getVideoInfo().title, "Vexhold - Level 1-2 - Easy");
    EXPECT_EQ(recorder->getShareTexts().mailSubject, "subject");
    // The second pause and both calls after stop are listed although the state stayed the same.
    // The video entry carries level and score, with 2500.0 written as 2500, but not the title.
    EXPECT_EQ(recorder->getJournal(), (std::vector<std::string>{"resume", "pause", "pause", "resume", "pause", "stop",
                                                                "resume", "pause", "videoInfo level=1-2 score=2500",
                                                                "shareTexts", "openShareView", "openWatchView"}));
}

} // namespace
