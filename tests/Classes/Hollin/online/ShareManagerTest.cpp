// The share manager over the local social networks: types without a service, the post a login was
// for, the tweet's cut, the Weibo endpoints and the URLs the services take.
#include "online/ShareManager.h"

#include "LaterFrame.h"
#include "SocialService.h"
#include "SystemInfo.h"
#include "TestSupport.h"
#include "online/ShareObjects.h"
#include "platform/GEUserDefault.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Handles URLs with its own scheme and notes every URL it was offered.
class SchemeShare : public IShareObject {
public:
    // The base gets type 0 in each of these objects, so the order in which they are asked can only
    // come from the number given to addShareObject.
    SchemeShare(std::string scheme, std::vector<std::string>* offered)
        : IShareObject(0), m_scheme(std::move(scheme)), m_offered(offered) {}
    bool init() override { return true; }
    void login() override {}
    void logout() override {}
    int isLogined() override { return 0; }
    int share(const ShareContent&) override { return 0; }
    // The URL is noted before it is judged, so a refused offer is recorded too. Searching
    // backwards from position 0 can match only at the start, which makes this a prefix test. The
    // URL must not be null, as it is joined to a string.
    bool handleOpenURL(const char* url) override {
        m_offered->push_back(m_scheme + ":" + url);
        return std::string(url).rfind(m_scheme + "://", 0) == 0;
    }

private:
    std::string m_scheme;
    // Borrowed from the test and shared by its objects, so one list shows the order across them;
    // it has to outlive them.
    std::vector<std::string>* m_offered;
};

// Turns each callback into one line of text, so comparing the whole list checks the kind, the type
// and the order of events at once and also shows an event too many.
struct ShareRecorder : IShareDelegate {
    std::vector<std::string> heard;
    void onLoginSucceeded(int type) override { heard.push_back("login " + std::to_string(type)); }
    void onLogout(int type) override { heard.push_back("logout " + std::to_string(type)); }
    void onLoginCancelled(int type) override { heard.push_back("cancelled " + std::to_string(type)); }
    void onTokenExpired(int type) override { heard.push_back("expired " + std::to_string(type)); }
    void onShareBegin(int type) override { heard.push_back("begin " + std::to_string(type)); }
    // An empty message still leaves the space before it, which is why expected lines such as
    // "result 10 1 " end in a space.
    void onShareResult(int type, int result, const std::string& message) override {
        heard.push_back("result " + std::to_string(type) + " " + std::to_string(result) + " " + message);
    }
};

// The manager, the social service, the system info and the user defaults are shared by the whole
// process, so they are reset both before and after each test of this fixture.
class ShareManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VEXHOLD_HOME", home.path().c_str(), 1);
        ge::GEUserDefault::purgeSharedUserDefault();
        manager->reset();
        SocialService::getInstance()->reset();
        SystemInfo::getInstance()->reset();
        SystemInfo::getInstance()->setReachability(1);
        manager->delegate = &recorder;
    }
    void TearDown() override {
        // Queued calls run before the resets, while the share objects and the recorder they may
        // report to are still there.
        services::runLaterFrameCalls();
        manager->reset();
        SocialService::getInstance()->reset();
        SystemInfo::getInstance()->reset();
        ge::GEUserDefault::purgeSharedUserDefault();
    }
    // The fields of the outbox's post `n` (from 1), one "name=value" a line.
    std::string post(int n) const {
        return testsupport::readFile(SocialService::getInstance()->getOutboxPath() + "post_" + std::to_string(n) +
                                     ".txt");
    }
    size_t posts() const { return SocialService::getInstance()->getPosts().size(); }
    // The service's answer comes through the later-frame queue, so a login has taken effect only
    // once that queue has run.
    void logIn(int type) {
        manager->login(type);
        services::runLaterFrameCalls();
    }

    testsupport::TempDir home;
    ShareManager* manager = ShareManager::getInstance();
    ShareRecorder recorder;
};

TEST_F(ShareManagerTest, ATypeWithoutAServiceGivesZeroAndPostsNothing) {
    // One unknown type fails the whole list: 10 has a service, but is not kept either.
    EXPECT_FALSE(manager->init({10, 7})) << "7 has no share object";
    EXPECT_TRUE(manager->getEnabledTypes().empty()) << "a failed init leaves no service";
    // The repeated 10 is enabled once. The second init returns true, yet 1 does not join the list.
    ASSERT_TRUE(manager->init({10, 11, 10}));
    EXPECT_TRUE(manager->init({1})) << "later calls change nothing";
    EXPECT_EQ(manager->getEnabledTypes(), (std::vector<int>{10, 11}));

    const ShareContent content{{"content", "hello"}};
    EXPECT_EQ(manager->share(7, content), 0);
    EXPECT_EQ(manager->loginAndShare(1, content), 0);
    EXPECT_EQ(manager->login(22), 0);
    EXPECT_EQ(manager->isLogined(23), 0);
    // The queue is run before the journal is checked, so a request put off to a later frame would
    // be noticed as well.
    services::runLaterFrameCalls();
    EXPECT_TRUE(SocialService::getInstance()->getJournal().empty());
    EXPECT_TRUE(recorder.heard.empty());

    // Names do not depend on what is enabled: 1 and 7 have one here although neither has a share
    // object. 22 and 23 share a name, and unknown types give an empty one.
    const struct {
        int type;
        const char* name;
    } names[] = {{1, "sina"},    {7, "renren"},  {10, "facebook"}, {11, "twitter"},
                 {22, "weixin"}, {23, "weixin"}, {0, ""},          {12, ""}};
    for (const auto& n : names) {
        EXPECT_EQ(ShareManager::getTypeName(n.type), n.name) << n.type;
    }
}

TEST_F(ShareManagerTest, ANetworkOfAnotherLanguageIsEnabledWhenItsButtonAsksForIt) {
    ASSERT_TRUE(manager->init({10, 11}));
    // Unlike a second init, this adds a network to a manager already set up. The list stays in
    // type order, so 1 comes first although it was added last.
    IShareObject* sina = manager->enableShareObject(ShareManager::kSina);
    ASSERT_NE(sina, nullptr);
    EXPECT_EQ(sina->getType(), ShareManager::kSina);
    EXPECT_EQ(manager->getEnabledTypes(), (std::vector<int>{1, 10, 11}));
    EXPECT_EQ(manager->enableShareObject(ShareManager::kSina), sina) << "made once";
    EXPECT_EQ(manager->enableShareObject(ShareManager::kRenren), nullptr) << "no service";
    EXPECT_EQ(manager->getEnabledTypes(), (std::vector<int>{1, 10, 11}));

    // The new object is inited: it hears its network's answers.
    logIn(ShareManager::kSina);
    EXPECT_EQ(manager->isLogined(ShareManager::kSina), 1);
    EXPECT_EQ(recorder.heard, std::vector<std::string>{"login 1"});
}

TEST_F(ShareManagerTest, LoginAndShareWhileLoggedOutPostsOnceAfterTheLoginAndNotAtALaterOne) {
    ASSERT_TRUE(manager->init({10, 11}));
    EXPECT_EQ(manager->share(10, {{"content", "c"}}), 0) << "logged out: nothing posted";
    // Returns 0 because nothing is posted yet: the content is held until the login succeeds, then
    // sent without another call.
    EXPECT_EQ(manager->loginAndShare(10, {{"content", "first"}, {"title", "T"}, {"url", "https://u.example"}}), 0);
    services::runLaterFrameCalls();
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"login 10", "begin 10", "result 10 1 "}));
    ASSERT_EQ(posts(), 1u);
    // The title fills both name and caption, and the content both description and message. The
    // picture line is written even without a picture.
    EXPECT_EQ(post(1), "network=facebook\nendpoint=me/feed\nlink=https://u.example\npicture=\nname=T\ncaption=T\n"
                       "description=first\nmessage=first\n");

    recorder.heard.clear();
    manager->logout(10);
    EXPECT_EQ(manager->isLogined(10), 0);
    logIn(10);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"logout 10", "login 10"})) << "the post went once";
    EXPECT_EQ(posts(), 1u);

    recorder.heard.clear();
    // A login that is already there returns 1 and is not announced again, so the events checked
    // below hold no "login 10".
    EXPECT_EQ(manager->login(10), 1) << "already logged in";
    EXPECT_EQ(manager->loginAndShare(10, {{"content", "second"}}), 1) << "logged in: posted at once";
    services::runLaterFrameCalls();
    EXPECT_EQ(posts(), 2u);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"begin 10", "result 10 1 "}));

    recorder.heard.clear();
    // With answer 0 the service cancels the login, and the share waiting for it must be dropped
    // with it.
    SocialService::getInstance()->setLoginAnswer(0);
    manager->loginAndShare(11, {{"content", "t"}});
    services::runLaterFrameCalls();
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"cancelled 11"}));
    EXPECT_EQ(posts(), 2u);

    // The share went with the cancelled login: a login made later for itself (the share dialog's
    // button) posts nothing the player did not ask for then.
    recorder.heard.clear();
    SocialService::getInstance()->setLoginAnswer(1);
    logIn(11);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"login 11"}));
    EXPECT_EQ(posts(), 2u);
}

TEST_F(ShareManagerTest, ATweetIsCutTo140CharactersOfValidUtf8AndAnEmptyOneFails) {
    ASSERT_TRUE(manager->init({11}));
    // Asking the object directly passes by the manager, whose own share returned 0 without an
    // event while logged out; the object reports failure as result 2.
    EXPECT_EQ(manager->getShareObject(11)->share({{"content", "x"}}), 0);
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"result 11 2 Twitter not login!"}));
    logIn(11);

    std::string text;
    // Characters of two and three bytes alternate: 150 of them take 375 bytes and the 140 kept
    // take 350. A cut after 140 bytes would leave just 56 characters.
    for (int i = 0; i < 150; ++i) {
        text += i % 2 == 0 ? "\xc3\xa9" : "\xe6\xb0\xb4";
    }
    recorder.heard.clear();
    manager->share(11, {{"content", text}});
    services::runLaterFrameCalls();
    ASSERT_EQ(posts(), 1u);
    std::string expected;
    for (int i = 0; i < 140; ++i) {
        expected += i % 2 == 0 ? "\xc3\xa9" : "\xe6\xb0\xb4";
    }
    EXPECT_EQ(post(1), "network=twitter\nendpoint=statuses/update_with_media\nstatus=" + expected + "\n");
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"begin 11", "result 11 1 Share Succeed"}));

    recorder.heard.clear();
    // A title does not stand in for the text. The failure is heard at once, before the queue runs,
    // and no post follows later.
    manager->share(11, {{"title", "no text"}});
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"begin 11", "result 11 2 Shared info error"}));
    services::runLaterFrameCalls();
    EXPECT_EQ(posts(), 1u);

    // The count is in characters, not bytes: two characters of the third text are four bytes.
    // Reading stops at the first broken sequence and drops what follows, so "a\xff" "bc" gives
    // "a". Literals are split where a hex escape would otherwise swallow the next letter.
    const struct {
        std::string text;
        size_t count;
        std::string cut;
    } cuts[] = {
        {"abc", 2, "ab"},
        {"abc", 5, "abc"},
        {"a\xe6\xb0\xb4"
         "b",
         2, "a\xe6\xb0\xb4"},
        {"ab\xe6\xb0", 5, "ab"}, // a sequence cut short by the end
        {"a\xff"
         "bc",
         4, "a"}, // a byte that starts nothing
        {"\xf0\x9f\x99\x82z", 1, "\xf0\x9f\x99\x82"},
    };
    for (const auto& c : cuts) {
        EXPECT_EQ(ShareTwitter::firstCharacters(c.text, c.count), c.cut) << c.text << " " << c.count;
    }
}

TEST_F(ShareManagerTest, TheWeiboEndpointFollowsTheLocalPictureAndOtherRequestsAreNoPosts) {
    ASSERT_TRUE(manager->init({1}));
    logIn(1);
    const std::string picture = home.write("shot.png", "PNGDATA");
    // A path that is not empty selects the upload endpoint, whether or not the file exists; a
    // missing file only leaves out the picture line. A null pictureFile marks the cases without
    // that line.
    const struct {
        const char* name;
        std::string localImage;
        const char* endpoint;
        const char* pictureFile;
    } cases[] = {
        {"no picture", "", ShareSinaWeiBo::kUpdate, nullptr},
        {"a picture file", picture, ShareSinaWeiBo::kUpload, "PNGDATA"},
        {"a picture that is not there", home.path() + "missing.png", ShareSinaWeiBo::kUpload, nullptr},
    };
    // The outbox is not emptied between cases, so the count of posts grows and each case reads the
    // file with its own number: the second one finds post_2.txt and post_2.png.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder.heard.clear();
        manager->share(1, {{"content", "weibo"}, {"local_img", c.localImage}});
        services::runLaterFrameCalls();
        ++n;
        ASSERT_EQ(posts(), static_cast<size_t>(n));
        std::string expected = "network=sina\nendpoint=" + std::string(c.endpoint) + "\nstatus=weibo\n";
        if (c.pictureFile != nullptr) {
            expected += "picture=post_" + std::to_string(n) + ".png\n";
            EXPECT_EQ(testsupport::readFile(SocialService::getInstance()->getOutboxPath() + "post_" +
                                            std::to_string(n) + ".png"),
                      c.pictureFile);
        }
        EXPECT_EQ(post(n), expected);
        EXPECT_EQ(recorder.heard, (std::vector<std::string>{"begin 1", "result 1 1 "}));
    }

    recorder.heard.clear();
    // The answers are handed straight to the object, since sharing through the manager would not
    // bring one for another endpoint.
    auto* weibo = dynamic_cast<ShareSinaWeiBo*>(manager->getShareObject(1));
    ASSERT_NE(weibo, nullptr);
    weibo->onSocialPost("sina", "https://api.example/2/users/show.json", true, "");
    // Only this answer is reported: the first belongs to no post, though it succeeded. The message
    // heard is the fixed "Share failed", not the service's own text.
    weibo->onSocialPost("sina", "https://api.example/2/statuses/update.json", false, "No network");
    EXPECT_EQ(recorder.heard, (std::vector<std::string>{"result 1 2 Share failed"}));
}

TEST_F(ShareManagerTest, TheWeiboLoginIsKeptAsUserIdAndExpiryOnly) {
    ASSERT_TRUE(manager->init({1}));
    logIn(1);
    const std::string kept = ge::GEUserDefault::sharedUserDefault()->getStringForKey(ShareSinaWeiBo::kAuthDataKey);
    // Only the start is compared, the user id and the space after it; what follows is not checked.
    EXPECT_EQ(kept.rfind("local-sina-user ", 0), 0u) << kept;

    // A later run: the client takes the kept login back.
    SocialService::getInstance()->reset();
    manager->reset();
    // The user defaults are not purged here as they are in SetUp, so the kept login outlasts both
    // resets and the new share object is logged in without a call to login.
    ASSERT_TRUE(manager->init({1}));
    EXPECT_EQ(manager->isLogined(1), 1);
    manager->logout(1);
    // Logging out has to empty the stored value too, or the next init would take the login back.
    EXPECT_EQ(ge::GEUserDefault::sharedUserDefault()->getStringForKey(ShareSinaWeiBo::kAuthDataKey), "");
}

// Runs without the fixture, so it resets the shared manager itself at both ends. The last reset
// comes while the list that the share objects point to still exists.
TEST(ShareManagerURL, AURLIsOfferedInTypeOrderUntilOneServiceTakesIt) {
    std::vector<std::string> offered;
    ShareManager* manager = ShareManager::getInstance();
    manager->reset();
    EXPECT_FALSE(manager->handleOpenURL("fb123://authorize")) << "no share object yet";
    // Added as 11, 1, 10 so that the order of adding differs from the order of types.
    manager->addShareObject(11, new SchemeShare("twitter", &offered));
    manager->addShareObject(1, new SchemeShare("sinaweibo", &offered));
    manager->addShareObject(10, new SchemeShare("fb123", &offered));
    manager->addShareObject(12, nullptr);

    EXPECT_TRUE(manager->handleOpenURL("fb123://authorize"));
    // Type 1 is asked first and refuses, 10 takes the URL, and 11 is never asked.
    EXPECT_EQ(offered, (std::vector<std::string>{"sinaweibo:fb123://authorize", "fb123:fb123://authorize"}));
    offered.clear();
    EXPECT_FALSE(manager->handleOpenURL("https://example.org/"));
    // A URL that nobody takes goes to the three real objects; the null one added for 12 is passed
    // over.
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_FALSE(manager->handleOpenURL(nullptr));
    manager->reset();
}

} // namespace
