// 2 x 2 textures the drawing tests make in GL names of their own (nearest texel, no mipmaps),
// with the texture records that point at them.
#pragma once

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "render/texture_manager.h"

class SmallTextures {
public:
    // Texels bottom row first, three or four bytes each as `format` says.
    TextureImage* add(const std::vector<uint8_t>& texels, uint32_t format) {
        GLuint name;
        glGenTextures(1, &name);
        names_.push_back(name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const GLenum layout = format == kTextureFormatRgba ? GL_RGBA : GL_RGB;
        glTexImage2D(GL_TEXTURE_2D, 0, layout, 2, 2, 0, layout, GL_UNSIGNED_BYTE, texels.data());
        auto image = std::make_unique<TextureImage>();
        image->glName = name;
        image->format = format;
        image->width = image->height = 2;
        images_.push_back(std::move(image));
        return images_.back().get();
    }
    // The GL names go while the context is still current (the records stay until the set goes).
    void deleteNames() {
        for (GLuint name : names_) glDeleteTextures(1, &name);
        names_.clear();
    }

private:
    std::vector<GLuint> names_;
    std::vector<std::unique_ptr<TextureImage>> images_;
};
