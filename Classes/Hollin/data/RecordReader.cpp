/*
 * Supplies the reader's constructor and the error log for misindexed array fields.
 */
#include "data/RecordReader.h"

#include "Log.h"
#include "StringUtils.h"

RecordReader::RecordReader(const GK::ObjectCD& object, const char* function)
    : m_object(object), m_values(object, function) {}

// Reached when such a field is read, so the log can name the object at hand.
void reportFieldOutsideArray(const GK::ObjectCD& object, const std::string& key) {
    GK_LOG_ERROR(GK::stringFormat("The field of [%s] (%s line %d) names an element beyond its array", key.c_str(),
                                  object.file.c_str(), object.line),
                 "object.maker");
}
