#pragma once
// FuseBuff: gathers nearby living units of one type name around the caster, draws them to it and, once
// enough stand close, kills them and the caster and puts one new unit of the caster's camp in their
// place. It keeps only object ids; the units belong to the battlefield.

#include "units/Buff.h"

#include <memory>
#include <string>
#include <vector>

class FuseBuff : public Buff {
public:
    static Buff* create() { return new FuseBuff(); }
    // How many fuses, each naming the next as its "fuse_buff", are read inside one another at most.
    static constexpr int kMaxFuseNesting = 4;

    // The base keys, then "cfg", "fuse_count", "fuse_dist", "fuse_farmer", "fuse_effect", "fuse_buff",
    // "fuse_retry_count", all required, values and paths as written; the buff "fuse_buff" names is read
    // here, once, for every unit the fuse draws.
    bool init(GK::ObjectCD* object) override;
    bool initTMD(GK::TMD::Node* node) override;
    bool copyLoaded(const Buff& loaded) override;
    // At most once a second: a search while fewer than fuse_count are gathered (ending the buff when
    // the retries are spent), else a merge check; never both in one tick.
    void tick(float elapsed) override;
    // Unfused, the gathered units stop following the caster.
    void onEnd() override;

    const std::vector<int>& getGathered() const { return m_gathered; }
    bool isFused() const { return m_fused; }
    int getRetriesLeft() const { return m_retriesLeft; }

private:
    template <class Reader> bool readKeys(const Reader& reader);
    void gather(Farmer* caster);
    void mergeCheck(Farmer* caster);

    std::string m_cfg;
    int m_fuseCount = 0;
    float m_fuseDist = 0.0f;
    std::string m_fuseFarmer;
    float m_searchTimer = 1.0f;
    std::string m_fuseEffect;
    std::string m_fuseBuff;
    // The buff each drawn unit gets, read with the fuse (null when none is named or it does not load).
    std::shared_ptr<const Buff> m_fuseLoaded;
    std::vector<int> m_gathered;
    int m_retryCount = 0;
    int m_retriesLeft = 0;
    bool m_fused = false;
};
