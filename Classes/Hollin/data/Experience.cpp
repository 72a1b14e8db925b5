/*
 * Fills a table of experience values from a CD file and answers lookups by type and level. init
 * reads each record completely before storing it, so a record with a missing key never enters the
 * table. It does not empty the table first: a second call replaces the types it meets and keeps
 * the others.
 */
#include "data/Experience.h"

#include "Log.h"
#include "ObjectCD.h"
#include "RequiredValues.h"
#include "StringUtils.h"
#include "data/RecordReader.h"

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
    static const RecordFields<Record> fields = {
        {"type", &Record::type},
        {"max_level", &Record::maxLevel},
    };
    for (const auto& child : root->children) {
        RecordReader reader(*child, "init");
        Record record;
        if (!reader.read(fields, record)) {
            return false;
        }
        // The keys must exist for every level, so a huge count fails at its first missing key.
        record.expLevel.push_back(0);
        record.expLevelup.push_back(0);
        // A maximum of 5 asks for five exp_level keys and four exp_levelup keys; a maximum of 1 or
        // less asks for no exp_levelup key.
        const int lastLevelup = record.maxLevel > 1 ? record.maxLevel - 1 : 0;
        if (!reader.readRun([](int n) { return GK::stringFormat("exp_level_%d", n); }, 1, record.maxLevel,
                            FieldNeed::kRequired, record.expLevel) ||
            !reader.readRun([](int n) { return GK::stringFormat("exp_levelup_%d", n); }, 1, lastLevelup,
                            FieldNeed::kRequired, record.expLevelup)) {
            return false;
        }
        if (m_records.count(record.type)) {
            GK_LOG_ERROR(GK::stringFormat("%s already exists!\n", record.type.c_str()), "game.exp");
        }
        // The key is taken from record.type before the assignment empties the record, as std::move
        // by itself moves nothing.
        m_records[record.type] = std::move(record);
    }
    return true;
}

int Experience::getExp(const std::string& type, int level) const {
    const Record* record = findRecord(type);
    if (!record || level < 1 || level > record->maxLevel) {
        return 0;
    }
    // The level is the index itself, thanks to the 0 that init puts in front.
    return record->expLevel[static_cast<size_t>(level)];
}

const Experience::Record* Experience::findRecord(const std::string& type) const {
    auto found = m_records.find(type);
    return found == m_records.end() ? nullptr : &found->second;
}
