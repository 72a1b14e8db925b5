#pragma once
// KindRegistry<Creator>: the kinds of one family (object makers, and the game's bullets, buffs and plot
// nodes) by name, each with the creator that makes one of that kind. It knows nothing of what its
// creators make: a creator is whatever the family calls, a function pointer or a maker object. The
// registry does not own its creators. Names are exact and case-sensitive.
//
// How every kind reaches a linked program: a family keeps its registry in one accessor function (a
// function-local static or a ProcessTable) defined in the file that builds the family's kinds, and
// constructs it with its built-in kinds. Whatever looks a kind up links that file and with it every
// built-in creator, and no kind depends on the order of static initialisation. Kinds that are not
// built in (a test's stand-ins) are added before they are first looked up.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace GK {

// The part of every registry that does not depend on the creator type: its family name and its log.
class KindRegistryBase {
public:
    const std::string& getFamily() const { return m_family; }

protected:
    explicit KindRegistryBase(std::string family) : m_family(std::move(family)) {}

    // A second registration of a name: logged, because two kinds under one name is a mistake unless
    // a test replaces a kind on purpose.
    void reportReplaced(const std::string& name) const;
    // A registration without a creator: logged and refused.
    void reportNullCreator(const std::string& name) const;

private:
    std::string m_family;
};

template <typename Creator> class KindRegistry : public KindRegistryBase {
public:
    using BuiltIn = std::pair<const char*, Creator>;

    // `family` names the kinds in log lines ("bullet kind"); `builtIns` are added in order.
    explicit KindRegistry(std::string family, std::initializer_list<BuiltIn> builtIns = {})
        : KindRegistryBase(std::move(family)) {
        for (const BuiltIn& kind : builtIns) {
            add(kind.first, kind.second);
        }
    }

    // Enters `creator` under `name`. A name registered already takes the new creator and the
    // replacement is logged; the same creator registered again changes nothing. A null creator is
    // logged and refused (false).
    bool add(const std::string& name, Creator creator) {
        if (creator == Creator()) {
            reportNullCreator(name);
            return false;
        }
        auto found = m_creators.find(name);
        if (found == m_creators.end()) {
            m_creators.emplace(name, creator);
        } else if (found->second != creator) {
            reportReplaced(name);
            found->second = creator;
        }
        return true;
    }
    // Takes the kind out; false when no kind had that name.
    bool remove(std::string_view name) {
        auto found = m_creators.find(name);
        if (found == m_creators.end()) {
            return false;
        }
        m_creators.erase(found);
        return true;
    }
    // Takes out every name that holds `creator` (a maker object that is going away).
    void removeCreator(Creator creator) {
        for (auto entry = m_creators.begin(); entry != m_creators.end();) {
            entry = entry->second == creator ? m_creators.erase(entry) : std::next(entry);
        }
    }

    // The creator of `name`, or a null creator for a name nobody registered. Nothing is logged: the
    // family reports an unknown kind in its own words.
    Creator find(std::string_view name) const {
        auto found = m_creators.find(name);
        return found == m_creators.end() ? Creator() : found->second;
    }
    bool contains(std::string_view name) const { return m_creators.find(name) != m_creators.end(); }
    // Every registered name, in sorted order.
    std::vector<std::string> kinds() const {
        std::vector<std::string> names;
        names.reserve(m_creators.size());
        for (const auto& entry : m_creators) {
            names.push_back(entry.first);
        }
        return names;
    }
    size_t size() const { return m_creators.size(); }

private:
    // std::less<> looks names up without building a string from each one.
    std::map<std::string, Creator, std::less<>> m_creators;
};

} // namespace GK
