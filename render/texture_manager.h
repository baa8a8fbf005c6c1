// Uploading the texture store's pictures to OpenGL, and the context's texture abilities.
#pragma once

#include "imaging/texture_store.h"

// glCompressedTexImage2DARB, fetched when a view's context is made.
using CompressedTexImage2DFn = void (*)(unsigned target, int level, unsigned internalFormat, int width,
                                        int height, int border, int imageSize, const void* data);

// Build mipmaps when non-zero (MIPMAP option).
extern int g_mipmap;
extern CompressedTexImage2DFn g_gl_compressed_tex_image2d_arb;

// Sets g_texture_compression_supported and the entry point above from the current context: the
// extension string must name ARB_texture_compression and `getProc` must yield
// "glCompressedTexImage2DARB". The views pass glXGetProcAddressARB, the off-screen renderers
// OSMesaGetProcAddress.
using GlProcAddressFn = void* (*)(const char* name);
void init_texture_compression(GlProcAddressFn getProc);
