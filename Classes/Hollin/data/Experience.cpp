#include "data/Experience.h"

#include "Log.h"
#include "ObjectCD.h"
#include "RequiredValues.h"
#include "StringUtils.h"

Experience* Experience::getInstance() {
    static Experience instance;
    return &instance;
}

bool Experience::init(const std::string& path) {
    GK::OwnedCD root(GK::loadCDFile(path.c_str(), 0));
    if (!root) {
        GK_LOG_ERROR(GK::stringFormat("Load cd %s failed!\n", path.c_str()), "game.exp");
        return false;
    }
    for (const auto& child : root->children) {
        GK::RequiredValues values(*child, "init");
        Record record;
        if (!values.get("type", record.type) || !values.get("max_level", record.maxLevel)) {
            return false;
        }
        // The keys must exist for every level, so a huge count fails at its first missing key.
        record.expLevel.push_back(0);
        for (int n = 1; n <= record.maxLevel; ++n) {
            int exp = 0;
            if (!values.get(GK::stringFormat("exp_level_%d", n), exp)) {
                return false;
            }
            record.expLevel.push_back(exp);
        }
        record.expLevelup.push_back(0);
        for (int n = 1; n < record.maxLevel; ++n) {
            int exp = 0;
            if (!values.get(GK::stringFormat("exp_levelup_%d", n), exp)) {
                return false;
            }
            record.expLevelup.push_back(exp);
        }
        if (m_records.count(record.type)) {
            GK_LOG_ERROR(GK::stringFormat("%s already exists!\n", record.type.c_str()), "game.exp");
        }
        m_records[record.type] = std::move(record);
    }
    return true;
}

int Experience::getExp(const std::string& type, int level) const {
    const Record* record = findRecord(type);
    if (!record || level < 1 || level > record->maxLevel) {
        return 0;
    }
    return record->expLevel[static_cast<size_t>(level)];
}

const Experience::Record* Experience::findRecord(const std::string& type) const {
    auto found = m_records.find(type);
    return found == m_records.end() ? nullptr : &found->second;
}
