// Turning a queued request record into the children of its "Business" body node.
#pragma once

class CQorNode;
class CZuZavuNode;

// General layout: each path entry "a/b/c" reuses the first existing node of each leading name, looked up
// from the body root, creates the missing ones and adds the last name as a leaf with the entry's value, so
// "Group/GroupID" and "Group/IsRoot" land under one "Group".
// File-list layout: "InfoSort/InfoSortID" becomes that path; "Files/File/FileName" adds a "File" under one
// "Files" node with its "FileName", and the entry after it gives that "File" its "ModifyTime"; other
// entries are skipped.
void BuildRequestBody(const CZuZavuNode& record, CQorNode& body);
