#pragma once
// VideoRecorder: stand-in for the gameplay-video recording and sharing service. This host records
// nothing and shares nothing: the service keeps the state the game gave it (recording or paused, the
// video information, the share texts) and a journal of the calls it received, one text per call,
// which tests read; its views show nothing, and the watch view says so, so that the game can tell the
// player. One instance, made on first use and never destroyed.

#include <string>
#include <vector>

class VideoRecorder {
public:
    enum State { kRecording = 0, kPaused, kStopped };

    // What a shared video says about itself.
    struct VideoInfo {
        std::string title;
        std::string level;
        double score = 0.0;
    };

    // The texts a share of the video goes out with, one per social network and the mail.
    struct ShareTexts {
        std::string facebookAppId;
        std::string facebookText;
        std::string defaultTweet;
        std::string twitterText;
        std::string videoDescription;
        // Comma-separated keywords.
        std::string videoTags;
        std::string mailSubject;
        std::string mailBody;
    };

    static VideoRecorder* getInstance();

    void stop();   // "stop"
    void pause();  // "pause"; a stopped recording stays stopped
    void resume(); // "resume"; a stopped recording stays stopped
    // "videoInfo level=<level> score=<score>"; the title is kept, not journalled.
    void setVideoInfo(const VideoInfo& info);
    // "shareTexts"; the texts are kept.
    void setShareTexts(const ShareTexts& texts);
    void openShareView(); // "openShareView"
    // "openWatchView"; true when a view of recorded videos opened: never on this host, which records
    // none.
    bool openWatchView();

    State getState() const { return m_state; }
    const VideoInfo& getVideoInfo() const { return m_info; }
    const ShareTexts& getShareTexts() const { return m_texts; }
    const std::vector<std::string>& getJournal() const { return m_journal; }
    // Forgets the journal and returns to recording with no information or texts.
    void reset();

private:
    VideoRecorder() = default;

    State m_state = kRecording;
    VideoInfo m_info;
    ShareTexts m_texts;
    std::vector<std::string> m_journal;
};
