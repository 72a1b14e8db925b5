/*
 * Each call is written to the journal even when the state refuses it, so the journal shows what
 * was asked and getState() what came of it. A stop holds until reset(), the one way back to
 * recording, since resume() acts on a paused state alone.
 */
#include "VideoRecorder.h"

#include <cstdio>

// Never destroyed: the game may pause or stop the recording while static objects are being destroyed.
VideoRecorder* VideoRecorder::getInstance() {
    static auto* recorder = new VideoRecorder();
    return recorder;
}

void VideoRecorder::stop() {
    m_state = kStopped;
    m_journal.push_back("stop");
}

void VideoRecorder::pause() {
    if (m_state == kRecording) {
        m_state = kPaused;
    }
    m_journal.push_back("pause");
}

void VideoRecorder::resume() {
    if (m_state == kPaused) {
        m_state = kRecording;
    }
    m_journal.push_back("resume");
}

void VideoRecorder::setVideoInfo(const VideoInfo& info) {
    m_info = info;
    char score[64];
    // %g keeps six significant digits and drops trailing zeros: 1500.0 becomes 1500, 1234567.0
    // becomes 1.23457e+06.
    std::snprintf(score, sizeof(score), "%g", info.score);
    m_journal.push_back("videoInfo level=" + info.level + " score=" + score);
}

void VideoRecorder::setShareTexts(const ShareTexts& texts) {
    m_texts = texts;
    m_journal.push_back("shareTexts");
}

void VideoRecorder::openShareView() {
    m_journal.push_back("openShareView");
}

bool VideoRecorder::openWatchView() {
    m_journal.push_back("openWatchView");
    return false;
}

void VideoRecorder::reset() {
    m_state = kRecording;
    m_info = VideoInfo();
    m_texts = ShareTexts();
    m_journal.clear();
}
