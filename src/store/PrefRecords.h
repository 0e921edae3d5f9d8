#pragma once
// The four preference records (column layouts, pick lists, standards,
// Send-To list) with their byte layouts and load/save procedures.
// Filled in by the preference-record work.

struct ColumnsRecord {};
struct ValuesRecord {};
struct StandardsRecord {};
struct SendToList {};
