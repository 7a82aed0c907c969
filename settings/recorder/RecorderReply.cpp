#include "settings/recorder/RecorderReply.h"

#include "core/helpers/IntegerText.h"

int RecorderReply::intValue(const QString& key) const { return IntegerText::intValue(m_values.value(key)); }
