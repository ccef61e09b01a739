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
    std::string(
        "MZ\x50\x00\x01\x00\x00\x00\x02\x00\x20\x00\xff\xff\x04\x00\x00\x01"
        "\x00\x00\x00\x00\x00\x00\x1c\x00\x00\x00\x00\x00\x00\x00",
        32) +
    std::string(
        "\x1e\x0e\x1f\xb4\x3c\x31\xc9\xba\x27\x00\xcd\x21\x1f\x72\x13\x89\xc3\xb4\x40\x31"
        "\xc9\x8a\x0e\x80\x00\xba\x81\x00\xcd\x21\xb4\x3e\xcd\x21\xb8\x00\x4c\xcd\x21"
        "TAIL.TXT\0",
        48);

// Opens every file its command tail names, and every file named in a list
// file the tail gives as @path (one name per word or line), and copies the
// first 128 bytes of each into OPENED.TXT in the current directory, "?" CR LF
// for one it cannot open: which files a DOS player was handed is then a file
// on the drive. Its source (GNU as, .code16, linked at 100h):
//   create OPENED.TXT, keep the handle; NUL-terminate the tail at 81h
//   words: skip blanks, tabs, CR, LF; at NUL end; cut the word with a NUL;
//          "@name": open it, read up to 2 KiB to 1000h, close, and run each of
//          its words through copy; otherwise copy the word
//   copy:  open (3D00h), read up to 128 bytes to 900h, write them to the
//          output, close; when it cannot be opened write "?" CR LF
//   close the output; mov ax,4C00h / int 21h
inline const std::string kOpenCom =
    std::string(
        "\xb4\x3c\x31\xc9\xba\xf9\x01\xcd\x21\x72\x36\xa3\xf4\x01\xbe\x81\x00\x8a\x1e\x80\x00\x30"
        "\xff\xc6\x00\x00\xe8\x29\x00\x80\x3c\x00\x74\x17\x89\xf7\xe8\x35\x00\x80\x3d\x40\x75\x06"
        "\x47\xe8\x4a\x00\xeb\xe8\x89\xfa\xe8\x85\x00\xeb\xe1\x8b\x1e\xf4\x01\xb4\x3e\xcd\x21\xb8"
        "\x00\x4c\xcd\x21\x8a\x04\x3c\x20\x74\x0c\x3c\x09\x74\x08\x3c\x0d\x74\x04\x3c\x0a\x75\x03"
        "\x46\xeb\xeb\xc3\x8a\x04\x3c\x00\x74\x17\x3c\x20\x74\x0f\x3c\x09\x74\x0b\x3c\x0d\x74\x07"
        "\x3c\x0a\x74\x03\x46\xeb\xe7\xc6\x04\x00\x46\xc3\x56\xb8\x00\x3d\x89\xfa\xcd\x21\x72\x33"
        "\x89\xc3\xb4\x3f\xb9\x00\x08\xba\x00\x10\xcd\x21\x73\x02\x31\xc0\xbe\x00\x10\x01\xc6\xc6"
        "\x04\x00\xb4\x3e\xcd\x21\xbe\x00\x10\xe8\xa0\xff\x80\x3c\x00\x74\x0f\x89\xf7\xe8\xac\xff"
        "\x89\xfa\xe8\x07\x00\xeb\xec\xe8\x2b\x00\x5e\xc3\xb8\x00\x3d\xcd\x21\x72\x22\x89\xc3\xb4"
        "\x3f\xb9\x80\x00\xba\x00\x09\xcd\x21\x72\x0f\x89\xc1\x53\x8b\x1e\xf4\x01\xb4\x40\xba\x00"
        "\x09\xcd\x21\x5b\xb4\x3e\xcd\x21\xc3\x8b\x1e\xf4\x01\xb4\x40\xb9\x03\x00\xba\xf6\x01\xcd"
        "\x21\xc3",
        244) +
    std::string("\x00\x00?\r\nOPENED.TXT\0", 16);  // the handle, the mark, the name

// Reads keys as a DOS program does (int 21h/08h, an extended key as 0 and its
// scan code), after it has made READY.TXT in the current directory, until
// Enter or 128 bytes, and writes what it read into KEYS.TXT there: the keys
// typed for a DOS program are then a file on the drive.
//   mov ah,3Ch / xor cx,cx / mov dx,147h / int 21h / jc end / mov bx,ax / mov ah,3Eh / int 21h
//   cld / mov di,15Ah / next: mov ah,8 / int 21h / stosb / cmp al,0Dh / je done
//   cmp di,1DAh / jb next
//   done: mov ah,3Ch / xor cx,cx / mov dx,151h / int 21h / jc end / mov bx,ax
//   mov ah,40h / mov cx,di / sub cx,15Ah / mov dx,15Ah / int 21h / mov ah,3Eh / int 21h
//   end: mov ax,4C00h / int 21h / "READY.TXT",0 / "KEYS.TXT",0 / the keys from 15Ah on
inline const std::string kKeysCom(
    "\xb4\x3c\x31\xc9\xba\x47\x01\xcd\x21\x72\x37\x89\xc3\xb4\x3e\xcd\x21\xfc\xbf\x5a\x01\xb4"
    "\x08\xcd\x21\xaa\x3c\x0d\x74\x06\x81\xff\xda\x01\x72\xf1\xb4\x3c\x31\xc9\xba\x51\x01\xcd"
    "\x21\x72\x13\x89\xc3\xb4\x40\x89\xf9\x81\xe9\x5a\x01\xba\x5a\x01\xcd\x21\xb4\x3e\xcd\x21"
    "\xb8\x00\x4c\xcd\x21READY.TXT\0KEYS.TXT\0",
    90);

}  // namespace e2e
