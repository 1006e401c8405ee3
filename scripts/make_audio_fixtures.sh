#!/usr/bin/env bash
# Regenerates the audio files under tests/playlist/fixtures/audio: short silent recordings of
# every supported type with known tags, files without tags, a file with track 0 and year 0
# and files that only look like audio. The tests use the committed files; run this only
# to change them, then update the expectations in tests/playlist/track_metadata_tests.cpp.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
target="$root/tests/playlist/fixtures/audio"
# Debian's interpreter, where python3-mutagen is installed (not a python3 earlier on PATH).
python=/usr/bin/python3

packages=(ffmpeg python3-mutagen)

asRoot() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  asRoot apt-get update -q
  asRoot env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Silence, mono. Bit-exact output keeps ffmpeg's version out of the files, so a rerun with
# the same tools gives the same bytes. No metadata is copied from the (empty) source.
encode() {
  local seconds="$1" rate="$2" output="$3"
  shift 3
  ffmpeg -hide_banner -loglevel error -y -f lavfi -i "anullsrc=r=$rate:cl=mono" -t "$seconds" \
    -map_metadata -1 -fflags +bitexact -flags:a +bitexact "$@" "$work/$output"
}

mp3Options=(-c:a libmp3lame -b:a 32k -id3v2_version 0)
flacOptions=(-c:a flac -sample_fmt s16)
wavOptions=(-c:a pcm_s16le)
m4aOptions=(-c:a aac -b:a 24k)
oggOptions=(-c:a libvorbis -b:a 32k)

encode 2 22050 tagged.mp3 "${mp3Options[@]}"
encode 2 8000 tagged.flac "${flacOptions[@]}"
encode 2 8000 tagged.wav "${wavOptions[@]}"
encode 1 8000 tagged-id3.wav "${wavOptions[@]}"
encode 2 16000 tagged.m4a "${m4aOptions[@]}"
encode 2 11025 tagged.ogg "${oggOptions[@]}"
# Half a second: TagLib reports a length of 0 whole seconds.
encode 0.5 22050 untagged.mp3 "${mp3Options[@]}"
encode 0.5 8000 untagged.flac "${flacOptions[@]}"
encode 0.5 8000 untagged.wav "${wavOptions[@]}"
encode 0.5 16000 untagged.m4a "${m4aOptions[@]}"
encode 0.5 11025 untagged.ogg "${oggOptions[@]}"
encode 1 8000 zero-track-year.flac "${flacOptions[@]}"

"$python" - "$work" <<'EOF'
import os
import struct
import sys

from mutagen import id3
from mutagen.flac import FLAC
from mutagen.mp3 import MP3
from mutagen.mp4 import MP4
from mutagen.oggvorbis import OggVorbis
from mutagen.wave import WAVE

work = sys.argv[1]

def path(name):
    return os.path.join(work, name)

TITLE = "夜明けの歌"
ARTIST = "Émilie Brûlé"
ALBUM = "Sunrise 🌅 Sessions"
COMMENT = "Café take, \"quiet\" one"
GENRE = "Ambient"
YEAR = "2019"
TRACK, TRACK_TOTAL = 7, 12
ALBUM_ARTIST = "Ōkami Ensemble"
DISC = "1/2"

def id3_frames():
    utf8 = 3
    return [
        id3.TIT2(encoding=utf8, text=TITLE),
        id3.TPE1(encoding=utf8, text=ARTIST),
        id3.TALB(encoding=utf8, text=ALBUM),
        id3.COMM(encoding=utf8, lang="eng", desc="", text=COMMENT),
        id3.TCON(encoding=utf8, text=GENRE),
        id3.TDRC(encoding=utf8, text=YEAR),
        id3.TRCK(encoding=utf8, text=f"{TRACK}/{TRACK_TOTAL}"),
        id3.TPE2(encoding=utf8, text=ALBUM_ARTIST),
        id3.TPOS(encoding=utf8, text=DISC),
    ]

def tag_id3(audio):
    audio.add_tags()
    for frame in id3_frames():
        audio.tags.add(frame)
    audio.save(v2_version=4)

def vorbis_comments(audio):
    audio["TITLE"] = TITLE
    audio["ARTIST"] = ARTIST
    audio["ALBUM"] = ALBUM
    audio["COMMENT"] = COMMENT
    audio["GENRE"] = GENRE
    audio["DATE"] = YEAR
    audio["TRACKNUMBER"] = str(TRACK)
    audio["TRACKTOTAL"] = str(TRACK_TOTAL)
    # Vorbis comments may repeat a field; only the first value is shown.
    audio["ALBUMARTIST"] = [ALBUM_ARTIST, "Second Album Artist"]
    audio["DISCNUMBER"] = DISC

# RIFF INFO has no album artist or disc number; its text is written as UTF-8, as TagLib reads it.
def append_riff_info(name):
    fields = [
        (b"INAM", TITLE), (b"IART", ARTIST), (b"IPRD", ALBUM), (b"ICMT", COMMENT),
        (b"IGNR", GENRE), (b"ICRD", YEAR), (b"IPRT", str(TRACK)),
    ]
    body = b"INFO"
    for key, text in fields:
        data = text.encode("utf-8") + b"\0"
        body += key + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
    with open(path(name), "r+b") as stream:
        riff = bytearray(stream.read())
        riff += b"LIST" + struct.pack("<I", len(body)) + body
        riff[4:8] = struct.pack("<I", len(riff) - 8)
        stream.seek(0)
        stream.write(riff)
        stream.truncate()

tag_id3(MP3(path("tagged.mp3")))

flac = FLAC(path("tagged.flac"))
vorbis_comments(flac)
flac.save()

append_riff_info("tagged.wav")
tag_id3(WAVE(path("tagged-id3.wav")))

m4a = MP4(path("tagged.m4a"))
m4a.delete()
m4a["\xa9nam"] = TITLE
m4a["\xa9ART"] = ARTIST
m4a["\xa9alb"] = ALBUM
m4a["\xa9cmt"] = COMMENT
m4a["\xa9gen"] = GENRE
m4a["\xa9day"] = YEAR
m4a["trkn"] = [(TRACK, TRACK_TOTAL)]
m4a["aART"] = ALBUM_ARTIST
m4a["disk"] = [(1, 2)]
m4a.save()

ogg = OggVorbis(path("tagged.ogg"))
ogg.delete()
vorbis_comments(ogg)
ogg.save()

# Whatever the muxers left behind goes; the Vorbis vendor string is not a tag field.
for name, kind in [("untagged.flac", FLAC), ("untagged.m4a", MP4), ("untagged.ogg", OggVorbis)]:
    kind(path(name)).delete()

zero = FLAC(path("zero-track-year.flac"))
zero["TITLE"] = "Zero"
zero["TRACKNUMBER"] = "0"
zero["DATE"] = "0"
zero.save()

# TagLib picks the parser by extension; only some parsers reject content that is not theirs.
for extension in ["mp3", "flac", "wav", "m4a", "ogg"]:
    with open(path("garbage." + extension), "wb") as stream:
        stream.write(b"This is not audio, only text with an audio file name.\r\n" * 20)

# A damaged header such as fuzzed files have: a sample rate and a byte rate beyond the range of a
# signed 32-bit number, which TagLib hands on as negative rates and lengths.
def write_damaged_wav(name):
    samples = b"\0" * 1600
    fmt = struct.pack("<HHIIHH", 1, 1, 0xA3000001, 0xF0000000, 2, 16)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    with open(path(name), "wb") as stream:
        stream.write(b"RIFF" + struct.pack("<I", len(body)) + body)

write_damaged_wav("damaged-rates.wav")
EOF

mkdir -p "$target"
rm -f "$target"/*.mp3 "$target"/*.flac "$target"/*.wav "$target"/*.m4a "$target"/*.ogg
cp "$work"/* "$target/"
ls -l "$target"
