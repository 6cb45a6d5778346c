/*
 * Supplies the class definitions that belong to the CM_DECLARE_CLASS declarations.
 */
#include "framework/xml/tests/xmltestitem.h"

CM_IMPLEMENT_CLASS(XmlTestItem, CmObject)
CM_IMPLEMENT_CLASS(XmlTestSlotItem, XmlTestItem)
CM_IMPLEMENT_CLASS(XmlTestParent, CmObject)
