#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into fuzz/corpus/<target>/.

The seeds are the documented examples of each format: replies and console texts the
ergometer sends, language files, translated format texts, table files. Run it again
after changing a seed here; the files it writes are committed.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- 8-bit texts: serial replies, console output, stored bytes -------------------------
ansi = {
    "v11-readall-reply": b"62\r\n75\r\n120\r\n30\r\n",
    "two-numbers-only": b"62\r\n75\r\n",
    "decimal-point": b"1.5",
    "handshake-echo": b"check\r check\r check\r check\r",
    "v10-labels": b"rpmres 60.5\r\nbpmres 75.0\r\npwrres 120.0\r\nfrcres 30.0\r\n",
    "terminal-request": b"\x1b[c",
    "terminal-answer": b"\x1b[?1;",
    "console-cmdtype": b"env cmdtype\n\rcmdtype=2\n\r>",
    "blanks-only": b" \t\r\n\x00\x1f ",
    "empty": b"",
    "inner-blanks": b"\r\n  Model 447 E  \r\n",
    "windows-1252": b"25\xb0C M\xfcller \x80 \x81\x8d\x8f\x90\x9d",
    "utf-8": "Müller Jörg 25°C €".encode("utf-8"),
    "surrogate-bytes": b"\xed\xa0\x80",
    "overlong": b"\xc0\xaf\xe0\x80\xaf",
    "above-unicode": b"\xf4\x90\x80\x80",
    "leading-bom": b"\xef\xbb\xbft9p\xef\xbf\xbd",
    "truncated-sequence": b"ab\xe2\x82",
}
for name, data in ansi.items():
    write("fuzz_ansi_text", name, data)

# --- Language files: context line, key line, then the file ------------------------------
def lang(context, key, body):
    return context.encode("utf-8") + b"\n" + key.encode("utf-8") + b"\n" + body


UTF8_DECL = b'<?xml version="1.0" encoding="UTF-8"?>\n'
settings = (UTF8_DECL + b"<TorvanQX9Translation>\n"
            b"  <Control name=\"SettingsForm\">\n"
            b"    <UnitsLabel>Units</UnitsLabel>\n"
            b"  </Control>\n"
            b"</TorvanQX9Translation>\n")
write("fuzz_text_ctrl", "cut-context", lang("SettingsForm_1", "UnitsLabel", settings))
write("fuzz_text_ctrl", "lower-case-declaration",
      lang("Form", "Name", b'<?xml version="1.0" encoding="utf-8"?>\n<TorvanQX9Translation>'
           b'<Control name="Form"><Name>M\xc3\xbcller</Name></Control></TorvanQX9Translation>'))
write("fuzz_text_ctrl", "entity-kept",
      lang("MainCtrl", "_Save", UTF8_DECL + b'<TorvanQX9Translation><Control name="MainCtrl">'
           b"<_Save>Save &amp; exit</_Save></Control></TorvanQX9Translation>"))
write("fuzz_text_ctrl", "sixteen-bit-file",
      lang("Form", "Name", b"\xff\xfe" + '<?xml version="1.0" encoding="UTF-16"?>\n'
           '<TorvanQX9Translation><Control name="Form"><Name>x</Name></Control>'
           "</TorvanQX9Translation>".encode("utf-16-le")))
write("fuzz_text_ctrl", "context-quoted-earlier",
      lang("Second", "Key", UTF8_DECL + b'<TorvanQX9Translation><Control name="First">'
           b'<Key>see "Second"</Key></Control><Control name="Second"><Key>right</Key>'
           b"</Control></TorvanQX9Translation>"))
write("fuzz_text_ctrl", "no-control-end",
      lang("Form", "Key", UTF8_DECL + b'<TorvanQX9Translation><Control name="Form"><Key>x</Key>'))
write("fuzz_text_ctrl", "no-root-name",
      lang("Form", "Key", UTF8_DECL + b'<Other><Control name="Form"><Key>x</Key></Control></Other>'))
write("fuzz_text_ctrl", "long-utf8-line",
      lang("Form", "Key", UTF8_DECL + b'<TorvanQX9Translation><Control name="Form"><Key>'
           + b"a" * 1000 + "ä".encode("utf-8") * 40 + b"</Key></Control></TorvanQX9Translation>"))
write("fuzz_text_ctrl", "line-breaks-in-text",
      lang("Form", "Key", UTF8_DECL + b'<TorvanQX9Translation><Control name="Form"><Key>one\r\ntwo\n'
           b"</Key></Control></TorvanQX9Translation>"))
with open(os.path.join(ROOT, "data", "Languages", "English.xml"), "rb") as f:
    write("fuzz_text_ctrl", "english-file", lang("Classify", "_ClassifyNames7", f.read()))

# --- Format texts: the format line, then one argument a line ----------------------------
formats = {
    "two-integers": "Keep your heart rate between %d and %d bpm\ni120\ni135",
    "four-texts": "Set %s to %s W until your heart rate is %s to %s bpm\ns90\ns110\ns130\ns140",
    "names-and-bytes": "%s, %s has tests in %s\nsMüller\nsJörg\nbOther 1.0",
    "folder": "The folder %s does not exist. Create it?\ns/var/lib/torvan/data/",
    "flags-widths": "%i|%5d|%-5d|%05d|%+d\ni7\ni42\ni42\ni42\ni3",
    "unsigned-forms": "%x %X %o %u %lu %I64d %hu\ni255\ni255\ni8\ni-1\ni1\ni2\ni3",
    "floats": "%.1f %5.2f %e %g %a\nd2.25\nd3.14159\nd1500\nd0.5\nd1",
    "percent": "100%% sure, %d%%\ni5",
    "dangerous": "%n%p%*d%Q %s %s\ni1\ni2",
    "huge-width": "[%999999999d] %.999999f\ni1\nd1",
    "mismatched": "%d / %s / %f / %c\nstext\ni12\nsx\ni65",
    "cp1252-bytes": "8-bit: %s\nb25\xb0C",
    "cut-off": "end %",
}
for name, text in formats.items():
    write("fuzz_safe_format", name, text.encode("utf-8") if "\xb0" not in text
          else text.encode("latin-1"))

# --- Nomogram files: flags, men's length (16-bit), men's file, women's file -------------
def nomogram(flags, men, women):
    return struct.pack("<BH", flags, len(men)) + men + women


def table(scale, count=477):
    return b"".join(struct.pack("<f", scale * i) for i in range(count))


write("fuzz_nomogram", "full-tables", nomogram(0, table(0.01), table(0.005)))
write("fuzz_nomogram", "short-files", nomogram(0, table(0.01, 100), table(0.01, 3) + b"\x01\x02"))
write("fuzz_nomogram", "longer-than-table", nomogram(0, table(0.01, 500), table(0.02, 490)))
write("fuzz_nomogram", "empty-files", nomogram(0, b"", b""))
write("fuzz_nomogram", "women-missing", nomogram(1, table(0.01), b""))
write("fuzz_nomogram", "men-missing", nomogram(2, b"", table(0.01)))
write("fuzz_nomogram", "odd-floats",
      nomogram(0, struct.pack("<4f", float("nan"), float("inf"), -0.0, 1e-45) * 120,
               struct.pack("<I", 0x7FA00000) * 477))

# --- Class files: men's file, a zero byte, women's file (optionally a second pair) ------
men = [20 + g + 5 * t for t in range(6) for g in range(16)]
women = [18 + g + 4 * t for t in range(6) for g in range(16)]
one_line = lambda numbers: " ".join(map(str, numbers)).encode()
per_line = lambda numbers: "\r\n".join(map(str, numbers)).encode() + b"\r\n"
write("fuzz_class_tables", "one-line-and-per-line", one_line(men) + b"\0" + per_line(women))
write("fuzz_class_tables", "men-short", one_line(men[:90]) + b"\0" + one_line(women))
write("fuzz_class_tables", "women-missing", one_line(men))
write("fuzz_class_tables", "signs-and-tabs",
      b"\t".join(b"%+d" % n for n in men) + b"\0" + b" ".join(b"-%d" % n for n in women))
write("fuzz_class_tables", "bad-tokens",
      b"1 2 3 x 5\0" + b"2147483647 -2147483648 2147483648 7")
write("fuzz_class_tables", "reload-keeps-what-was-read",
      one_line(men) + b"\0" + one_line(women) + b"\0" + one_line(women[:40]) + b"\0" + b"+-5")
write("fuzz_class_tables", "trailing-text", one_line(men) + b" 99 junk\0" + one_line(women) + b"\n\n")

# --- Protocol replies: version byte (0: 3, 1: 10, 2: 11, 3: 20), replies split by zero bytes
def replies(version, *texts):
    return bytes([version]) + b"\0".join(texts)


v11 = b"62\r\n75\r\n120\r\n30"
write("fuzz_protocol_replies", "v11-four-numbers", replies(2, *([b"0\r\n75\r\n0\r\n0"] * 10 + [v11])))
write("fuzz_protocol_replies", "v11-two-numbers", replies(2, v11, b"62\r\n75"))
write("fuzz_protocol_replies", "v3-zero-rule", replies(0, b"60\r\n70\r\n100\r\n20", b"0\r\n70\r\n0\r\n0",
                                                        b"0\r\n70\r\n0\r\n0"))
write("fuzz_protocol_replies", "kira-pulse-jumps",
      replies(3, *([b"60\r\n70\r\n100\r\n20"] + [b"60\r\n100\r\n100\r\n20"] * 10
                   + [b"60\r\n70\r\n100\r\n20", b"60\r\n100\r\n100\r\n20", b"60\r\n72\r\n100\r\n20"])))
write("fuzz_protocol_replies", "kira-missing-pulses", replies(3, *([b""] * 12 + [b"60\r\n70\r\n100\r\n20"])))
write("fuzz_protocol_replies", "integer-odd-texts",
      replies(2, b"1.5", b"-5", b"+5", b"2147483647", b"2147483648", b"4", b"x", b"+", b"99999999999\r\n7"))
v10 = b"rpmres=60.5\r\nbpmres=72.6\r\npwrres= 120\r\nfrcres=30.0"
write("fuzz_protocol_replies", "v10-labels", replies(1, v10, b"rpmres 60.6\r\nbpmres 70.0\r\npwrres 100\r\nfrcres 30.5"))
write("fuzz_protocol_replies", "v10-no-pulse", replies(1, v10, b"rpmres=60.0\r\npwrres= 100\r\nfrcres=20.0"))
write("fuzz_protocol_replies", "v10-odd-numbers",
      replies(1, b"rpmres=60,5\r\nbpmres=1e2\r\npwrres=-0.6\r\nfrcres=.5", b"rpmres=", b"frcres=7",
              b"rpmres=6\r\nbpm", b"bpmres: 72", b"RPMRES=60"))

# --- Stored texts: the bytes of one text value -------------------------------------------
for name, data in ansi.items():
    write("fuzz_text_column", name, data)
write("fuzz_text_column", "software-name", b"Torvan 551E Software")
write("fuzz_text_column", "bom-control", b"\xef\xbb\xbf\x06")
write("fuzz_text_column", "zero-inside", "Jörg\0Müller".encode("utf-8"))
write("fuzz_text_column", "four-byte-utf8", "Name \U0001F600".encode("utf-8"))

# --- Blobs: protocol steps (duration, value) or signal values ----------------------------
steps = lambda *pairs: b"".join(struct.pack("<II", d, v) for d, v in pairs)
write("fuzz_blobs", "three-steps", steps((60, 50), (120, 75), (180, 100)))
write("fuzz_blobs", "null-blob", b"")
write("fuzz_blobs", "remainder", steps((60, 50)) + b"\x01\x02\x03\x04\x05")
write("fuzz_blobs", "signal-values", struct.pack("<4d", 1.5, -0.0, float("inf"), 72.25))
write("fuzz_blobs", "signal-nan-payload", struct.pack("<Q", 0x7FF0000000000001) + struct.pack("<d", float("nan")))
write("fuzz_blobs", "large-words", steps((0xFFFFFFFF, 0x80000000)))
samples = lambda *rows: b"".join(struct.pack("<5i", *r) for r in rows)
write("fuzz_blobs", "samples", samples((0, 0, 0, 0, 0), (1, 72, 50, 12, 60), (2, 75, 50, 12, 61)))
write("fuzz_blobs", "samples-remainder", samples((1, 72, 50, 12, 60)) + b"\x01\x02\x03")
write("fuzz_blobs", "workloads-and-borg", struct.pack("<6i", 300, 450, 600, 12, 13, -1))

# --- The older program's blobs: samples, workload and Borg values, protocols, field texts --
old = lambda name, data: write("fuzz_old_blobs", name, data)
old("samples-stop-at-zero", samples((1, 72, 50, 12, 60), (2, 75, 50, 12, 61), (0, 76, 50, 12, 61),
                                    (4, 77, 50, 12, 62)))
old("samples-remainder", samples((1, 72, 50, 12, 60)) + b"\x01\x02\x03")
old("borg-flag-one", b"\x01" + struct.pack("<3i", 11, 12, 13))
old("borg-flag-two", b"\x02" + struct.pack("<2i", 11, 12))
old("protocol-truncated-step", b"F" + steps((60, 100)) + b"\x1e\x00\x00\x00\x02")
old("protocol-power", b"P" + steps((60, 50), (120, 75)))
old("signal-values", struct.pack("<2d", 1.0, 2.0) + b"\xaa\xbb\xcc")
old("date-text", b"2023-03-14 12:00:00")
old("iso-date-utc", b"2023-03-14T12:00:00.125Z")
old("number-texts", b" 42 ")
old("day-numbers", struct.pack("<3d", 45000.25, -693593.0, 2958465.99))
old("huge-numbers", struct.pack("<3d", 1e300, float("nan"), -2147483648.6))
old("booleans", b"True")
old("empty", b"")

# --- Service console: what each read returned, reads split by 0xFF bytes ----------------
def reads(*texts):
    return b"\xff".join(texts)


write("fuzz_service_console", "whole-dialogue",
      reads(b"\x1b[c", b"", b"\r\n> ", b"env cmdtype\n\r", b"cmdtype=2\n\r>"))
write("fuzz_service_console", "request-split", reads(b"\x1b[", b"c", b"\x1b[c"))
write("fuzz_service_console", "prompt-before-request", reads(b">", b"\x1b[c", b">"))
write("fuzz_service_console", "digit-in-next-read", reads(b"\x1b[c", b">", b"cmdtype=", b"2"))
write("fuzz_service_console", "echo-only", reads(b"\x1b[c", b">", b"env cmdtype\n\r", b"env cmdtype\n\r"))
write("fuzz_service_console", "chatter-then-type",
      reads(b"\x1b[c", b">", b"cmdtype=x" + b"." * 70, b"cmdtype=4", b"\x1b[c"))
# Found while fuzzing: numbers beyond a float's range, too small or too large.
write("fuzz_protocol_replies", "float-range",
      replies(1, b"\xfc\xff12147483648e-2272", b"rpmres=4e-5\r\nbpmres=1e-50", b"pulse: 1e-40", b"power: 1e39"))

# --- Settings files: section line, key line, value line, then the file -----------------
def ini(section, key, value, body):
    return b"\n".join([section, key, value]) + b"\n" + body


settings_ini = (b"[Settings]\r\nSounds=1\r\nUnits=1\r\nGraphics=0\r\nLanguage=English.xml\r\n"
                b"SerialPort=COM3\r\nCooldown=0\r\nAstrandAutomatic=0\r\nResolution=1\r\n"
                b"[Database]\r\nOptional Path=C:\\Program Files\\Common Files\\KytDB30\\kyt.s3db\r\n"
                b"Encryption=1\r\n[PreviousUser]\r\nID=12\r\nProtocol=3\r\n[PreviousTraining]\r\nMode=2\r\n")
write("fuzz_ini_file", "whole-file", ini(b"Settings", b"Units", b"0", settings_ini))
write("fuzz_ini_file", "empty-file", ini(b"Database", b"Optional Path", b"/home/j\xc3\xb6rg/kyt.s3db", b""))
write("fuzz_ini_file", "case-and-blanks",
      ini(b"SETTINGS", b"units", b" spaced ", b"; comment\n[ settings ]\n  UNITS =  0 \nlanguage = \"Deutsch.xml\"\n"))
write("fuzz_ini_file", "duplicates-and-orphans",
      ini(b"Other", b"Key", b"\"q\"", b"orphan=1\n[Settings]\nUnits=0\nUnits=1\n[settings]\nSounds=0\n\n[Other]\n"))
write("fuzz_ini_file", "code-page-bytes",
      ini(b"Settings", b"Language", b"x", b"[Database]\r\nOptional Path=C:\\J\xf6rg\\kyt.s3db\r\n[Settings]\r\nLanguage=Fran\xe7ais.xml\r\n"))
write("fuzz_ini_file", "odd-numbers",
      ini(b"PreviousUser", b"ID", b"-1", b"[Database]\nEncryption=5\n[PreviousUser]\nID=12abc\nProtocol=99999999999\n"
          b"[Settings]\nResolution=abc\nCooldown=-2\n[PreviousTraining]\nMode=+4\n"))
write("fuzz_ini_file", "bom-and-lone-cr",
      ini(b"[]", b"=", b"a\rb", b"\xef\xbb\xbf[Settings]\rUnits=0\r\n[x\nno equals\n[]\n=empty key\n"))
# Saved as "Unicode" by a Windows editor: UTF-16LE behind its mark, beyond ASCII too.
write("fuzz_ini_file", "utf16-unicode",
      ini(b"Settings", b"Language", b"Fran\xe7ais.xml",
          b"\xff\xfe" + "; \u20ac \U0001F600\r\n[Settings]\r\nLanguage=Deutsch.xml\r\nUnits=0\r\n"
          "[Database]\r\nOptional Path=C:\\J\u00f6rg\\kyt.s3db\r\n".encode("utf-16-le") + b"\x00"))
# What a power cut leaves: a value followed by NUL bytes, in 8 bits and in UTF-16.
write("fuzz_ini_file", "nul-tail",
      ini(b"Settings", b"Lang\x00uage", b"English.xml\x00junk",
          b"[Settings]\r\nUnits=0\r\nLanguage=English.xml" + b"\x00" * 64))
write("fuzz_ini_file", "utf16-nul-tail",
      ini(b"Settings", b"Units", b"1",
          b"\xff\xfe" + "[Settings]\r\nLanguage=English.xml".encode("utf-16-le") + b"\x00" * 33))
# UTF-16 big-endian behind its mark, another program's section after the program's.
write("fuzz_ini_file", "utf16be-other-section",
      ini(b"Other", b"Key", b"new",
          b"\xfe\xff" + "[Settings]\r\nLanguage=Deutsch.xml\r\n[Other]\r\nKey=value\r\n".encode("utf-16-be")))
# UTF-16 without a mark, in both byte orders; the second cut short by an odd run of NULs.
write("fuzz_ini_file", "utf16le-unmarked",
      ini(b"Settings", b"Language", b"Fran\xe7ais.xml",
          "; \u20ac \U0001F600\n[Settings]\nLanguage=Deutsch.xml\n[Other]\nKey=value\n".encode("utf-16-le")))
write("fuzz_ini_file", "utf16be-unmarked-nul-tail",
      ini(b"Other", b"Key", b"1",
          "[Other]\r\nKey=value\r\n[Settings]\r\nUnits=0".encode("utf-16-be") + b"\x00" * 7))
# 8-bit with a NUL after its first character: not UTF-16.
write("fuzz_ini_file", "nul-after-first-byte",
      ini(b"Settings", b"Units", b"0", b"[\x00Settings]\r\nUnits=1\r\n[Other]\r\nKey=value\r\n"))
