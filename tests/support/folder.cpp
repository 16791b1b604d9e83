/*
 * Gives tests an engine that has its folders and default state but is never run, and makes picture
 * files as byte strings. The constructor sets the two folders first and then applies the resource
 * and graphics defaults. The picture helpers return whole files in memory, which a test can hand
 * to `Folder::Write` to place them in the game folder.
 */
#include "support/folder.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

#include "resource/resource.h"

namespace mrv::test {

namespace fs = std::filesystem;

Folder::Folder() {
  e.gameFolder = dir.path();
  e.tempFolder = platform.MakeTempFolder();
  res::InitDefaults(e);
  gfx::InitDefaults(e);
}

// The body runs before the members are destroyed, so `platform` and `e` are still usable here;
// `dir` removes the game folder afterwards.
Folder::~Folder() {
  platform.RemoveTempFolder(e.tempFolder);
}

std::string BmpBytes(const gfx::Surface& s) {
  TempDir tmp;
  const std::string path = tmp.path() + "/x.bmp";
  // SaveBmp only updates the file header record.
  if (!const_cast<gfx::Surface&>(s).SaveBmp(path)) return {};
  // The result is read before `tmp` goes out of scope and deletes the file.
  return ReadAll(path);
}

void Gradient(gfx::Surface& s, int w, int h) {
  s.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = s.Row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      // Sums wrap at 256: x = 200, y = 100 stores 44.
      p[2] = static_cast<uint8_t>(x + y);
    }
}

std::string JpegBytes(int w, int h) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(3 * static_cast<size_t>(w), 128);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string bytes(reinterpret_cast<char*>(out), size);
  // With a null buffer and size 0, libjpeg allocates the output itself and leaves freeing it to
  // the caller, so the bytes are copied first.
  free(out);
  return bytes;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace mrv::test
