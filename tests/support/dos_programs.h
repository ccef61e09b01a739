#pragma once
// Tiny DOS programs, as machine code, that copy their command tail (PSP 80h)
// into TAIL.TXT in the current directory and end: what a DOS player was
// given is then a file on the drive.
#include <string>

namespace e2e {

//   mov ah,3Ch / xor cx,cx / mov dx,123h / int 21h / jc end / mov bx,ax
//   mov ah,40h / xor cx,cx / mov cl,[80h] / mov dx,81h / int 21h
//   mov ah,3Eh / int 21h / end: mov ax,4C00h / int 21h / "TAIL.TXT",0
inline const std::string kTailCom(
    "\xb4\x3c\x31\xc9\xba\x23\x01\xcd\x21\x72\x13\x89\xc3\xb4\x40\x31\xc9\x8a\x0e\x80\x00\xba"
    "\x81\x00\xcd\x21\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21TAIL.TXT\0",
    44);

// The same as an MZ .EXE: a header of two paragraphs (80 bytes in one page, no
// relocations, 512 bytes more memory, stack at 0004:0100, entry at 0000:0000),
// then the code, which sets DS to its own segment for the name only:
//   push ds / push cs / pop ds / (create as above, name at 27h) / pop ds / ...
inline const std::string kTailExe =
    std::string("MZ\x50\x00\x01\x00\x00\x00\x02\x00\x20\x00\xff\xff\x04\x00\x00\x01"
                "\x00\x00\x00\x00\x00\x00\x1c\x00\x00\x00\x00\x00\x00\x00",
                32) +
    std::string("\x1e\x0e\x1f\xb4\x3c\x31\xc9\xba\x27\x00\xcd\x21\x1f\x72\x13\x89\xc3\xb4\x40\x31"
                "\xc9\x8a\x0e\x80\x00\xba\x81\x00\xcd\x21\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21"
                "TAIL.TXT\0",
                48);

}  // namespace e2e
