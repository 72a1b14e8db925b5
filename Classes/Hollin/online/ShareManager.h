#pragma once
// ShareManager: the game's social sharing, one share object per enabled service keyed by its share
// type. This is the part the application shell uses: a URL the application is asked to open is
// offered to every share object. The manager owns its share objects; one instance, created on first
// use, lives until the process ends.

#include <map>
#include <memory>
#include <vector>

// One social service. handleOpenURL takes the URL a service's login sends back to the application.
class IShareObject {
public:
    virtual ~IShareObject() = default;
    // True when the URL was this service's; false by default.
    virtual bool handleOpenURL(const char* url) {
        (void)url;
        return false;
    }
};

class ShareManager {
public:
    static ShareManager* getInstance();

    ShareManager(const ShareManager&) = delete;
    ShareManager& operator=(const ShareManager&) = delete;

    // Enables the share services of `types` (1 Sina Weibo, 10 Facebook, 11 Twitter), in that order,
    // once: a later call changes nothing. The share objects of the services are entered with
    // addShareObject.
    void init(const std::vector<int>& types);
    // The types init enabled; empty before it ran.
    const std::vector<int>& getEnabledTypes() const { return m_enabledTypes; }

    // Enters the share object of `type`, replacing (deleting) an earlier one of that type; the manager
    // owns it. A null object is ignored.
    void addShareObject(int type, IShareObject* object);
    // Offers the URL to each share object in type order; true at the first that handles it.
    bool handleOpenURL(const char* url);

private:
    ShareManager() = default;

    std::map<int, std::unique_ptr<IShareObject>> m_shareObjects;
    std::vector<int> m_enabledTypes;
    bool m_initialised = false;
};
