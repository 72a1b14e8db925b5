/*
 * Strikes within the launch, either the one target or the ids filed in the target's grid cell, and
 * then deletes itself.
 */
#include "weapons/SwordBullet.h"

#include "world/FieldStage.h"
#include "world/GameObj.h"
#include "world/GridCell.h"

#include <vector>

void SwordBullet::launch() {
    if (!m_multiHurt) {
        tryHit(m_targetId);
        delete this;
        return;
    }
    // The target only marks the cell here: if it is dead or gone, its neighbours are not struck
    // either.
    LifeObj* target = findLife(m_targetId);
    FieldStage* field = FieldStage::current();
    if (target != nullptr && !target->isDead() && field != nullptr) {
        int cell = -1;
        FieldStage::cellIndexOf(target->getPositionX(), target->getPositionY(), &cell);
        if (const GridCell* ids = field->getCell(cell)) {
            // A copy: a hit may kill and refile objects.
            const std::vector<int> struck(ids->begin(), ids->end());
            for (int id : struck) {
                tryHit(id);
            }
        }
    }
    delete this;
}
