// url.h - item URLs: "service://path?name=value&name=value" and their parsed form.
#pragma once

#include "qxshr190/objects.h"

// Parses a URL into a new set of string objects: "service", "path" (left out when empty) and every
// parameter. E_INVALIDARG when the text has no "://" or no service.
SHRAPI HRESULT ShrUrlParse(IStringObject* url, IPropertySetObject** out);
// Writes a set back as text; every value must be a string object and "service" must be present and not
// empty (E_INVALIDARG otherwise). Any value, whatever characters it holds, parses back as it was.
SHRAPI HRESULT ShrUrlFormat(IPropertySetObject* set, IStringObject** out);
