// The `app` namespace: the application's identity, visibility and theme.
import { Image } from './image.js';
import { invoke } from './shared/internals.js';
import { namespace } from './shared/namespace.js';

export async function getName() {
  return invoke('plugin:app|name');
}

export async function getVersion() {
  return invoke('plugin:app|version');
}

export async function getNativeVersion() {
  return invoke('plugin:app|native_version');
}

export async function show() {
  return invoke('plugin:app|app_show');
}

export async function hide() {
  return invoke('plugin:app|app_hide');
}

export async function setTheme(theme) {
  return invoke('plugin:app|set_app_theme', { theme });
}

export async function defaultWindowIcon() {
  const rid = await invoke('plugin:app|default_window_icon');
  return rid === null ? null : new Image(rid);
}

export default namespace({ defaultWindowIcon, getName, getNativeVersion, getVersion, hide, setTheme, show });
