#pragma once
// Base64 decoding (RFC 4648 alphabet, "=" padding) for data embedded in text files, such as the
// texture images inside particle property lists. The decoded buffer belongs to the caller, who frees
// it with delete[].

namespace ge {

// Decodes `inLength` characters of `in` into a new buffer stored in `*out` and returns its length.
// Characters outside the alphabet (line breaks, blanks) are skipped and decoding stops at the first
// "=". A tail of two or three characters without padding still gives one or two bytes; a single
// leftover character is an error.
// `*out` is non-null exactly when the result is above 0; the caller frees it with delete[]. On error
// (or when nothing decodes) the result is 0 and `*out` is null.
unsigned int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

} // namespace ge
