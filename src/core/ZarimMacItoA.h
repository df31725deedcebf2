#pragma once

// Writes value in signed decimal into buffer and returns buffer; radix is ignored.
char* ZarimMacItoA(int value, char* buffer, int radix);
