/*
 * Keeps a node, a blood bar and a remembered position together. setPosition writes all three,
 * while the getters prefer the node, so a node moved by an action runs ahead of the remembered
 * pair until detach copies its place back.
 */
#include "world/ObjectView.h"

#include "Object.h"
#include "world/BloodBar.h"

ObjectView::ObjectView(BloodBar* bar, float barHeight) : m_bar(bar), m_barHeight(barHeight) {}

ObjectView::~ObjectView() {
    ge::releaseSlot(m_node);
}

void ObjectView::setNode(GK::Object* node) {
    ge::retainInto(m_node, node);
}

void ObjectView::placeNode() {
    if (m_node != nullptr) {
        m_node->setPosition(m_x, m_y);
    }
}

void ObjectView::detach() {
    // The position has to be read before the release, which may drop the node's last reference.
    if (m_node != nullptr) {
        m_x = m_node->getPositionX();
        m_y = m_node->getPositionY();
    }
    ge::releaseSlot(m_node);
}

void ObjectView::setPosition(float x, float y) {
    m_x = x;
    m_y = y;
    if (m_node != nullptr) {
        m_node->setPosition(x, y);
    }
    if (m_bar != nullptr) {
        m_bar->setPosition(x, y + m_barHeight);
    }
}

float ObjectView::getPositionX() const {
    return m_node != nullptr ? m_node->getPositionX() : m_x;
}

float ObjectView::getPositionY() const {
    return m_node != nullptr ? m_node->getPositionY() : m_y;
}

void ObjectView::placeBar() {
    if (m_bar != nullptr) {
        m_bar->setPosition(getPositionX(), getPositionY() + m_barHeight);
    }
}
