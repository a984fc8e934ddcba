// The `image` namespace: native images held for the page, and the form in which icons and images
// are passed to commands.
import { Resource } from './core.js';
import { invoke } from './shared/internals.js';
import { namespace } from './shared/namespace.js';

export class Image extends Resource {
  static async new(rgba, width, height) {
    return new Image(await invoke('plugin:image|new', { rgba: transformImage(rgba), width, height }));
  }

  static async fromBytes(bytes) {
    return new Image(await invoke('plugin:image|from_bytes', { bytes: transformImage(bytes) }));
  }

  static async fromPath(path) {
    return new Image(await invoke('plugin:image|from_path', { path }));
  }

  async rgba() {
    return new Uint8Array(await invoke('plugin:image|rgba', { rid: this.rid }));
  }

  async size() {
    return invoke('plugin:image|size', { rid: this.rid });
  }
}

// An image argument: none becomes null, a path or icon name stays, an `Image` is sent as its
// resource id, and bytes pass unchanged.
export function transformImage(image) {
  if (image === null || image === undefined) return null;
  if (typeof image === 'string') return image;
  if (image instanceof Image) return image.rid;
  return image;
}

export default namespace({ Image, transformImage });
