#pragma once
// The compiled project: each schematic sheet of a project, read through the
// schematic server's text reader, becomes a document with its components
// and its nets. A pin connects at the end of its length away from its
// location; wires join their ends and any pin end on them; net labels,
// power objects, ports and sheet entries name the net at their point.
#include <string>
#include "HostProject.h"

TIntf<IDocument> CompileSchematicDocument(const std::string& path);
