#include "online/ShareManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Handles URLs with its own scheme and notes every URL it was offered.
class SchemeShare : public IShareObject {
public:
    SchemeShare(std::string scheme, std::vector<std::string>* offered)
        : m_scheme(std::move(scheme)), m_offered(offered) {}
    bool handleOpenURL(const char* url) override {
        m_offered->push_back(m_scheme + ":" + url);
        return std::string(url).rfind(m_scheme + "://", 0) == 0;
    }

private:
    std::string m_scheme;
    std::vector<std::string>* m_offered;
};

TEST(ShareManager, AURLIsOfferedInTypeOrderUntilOneServiceTakesIt) {
    std::vector<std::string> offered;
    ShareManager* manager = ShareManager::getInstance();
    EXPECT_FALSE(manager->handleOpenURL("fb123://authorize")) << "no share object yet";
    manager->addShareObject(11, new SchemeShare("twitter", &offered));
    manager->addShareObject(1, new SchemeShare("sinaweibo", &offered));
    manager->addShareObject(10, new SchemeShare("fb123", &offered));
    manager->addShareObject(12, nullptr);

    EXPECT_TRUE(manager->handleOpenURL("fb123://authorize"));
    EXPECT_EQ(offered, (std::vector<std::string>{"sinaweibo:fb123://authorize", "fb123:fb123://authorize"}));
    offered.clear();
    EXPECT_FALSE(manager->handleOpenURL("https://example.org/"));
    EXPECT_EQ(offered.size(), 3u);
    EXPECT_FALSE(manager->handleOpenURL(nullptr));
}

} // namespace
