#include "framework/xml/tests/xmltestitem.h"

CM_IMPLEMENT_CLASS(XmlTestItem, CmObject)
