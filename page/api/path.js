// The `path` namespace: the base directories and path operations of the native side, and the
// platform's separators, which the path service's page script put into the internals object.
import { internals, invoke } from './shared/internals.js';
import { enumeration, namespace } from './shared/namespace.js';

// Names and numbers of the base directories, each directory function named after its directory.
const kDirectories = [
  ['Audio', 'audioDir'],
  ['Cache', 'cacheDir'],
  ['Config', 'configDir'],
  ['Data', 'dataDir'],
  ['LocalData', 'localDataDir'],
  ['Document', 'documentDir'],
  ['Download', 'downloadDir'],
  ['Picture', 'pictureDir'],
  ['Public', 'publicDir'],
  ['Video', 'videoDir'],
  ['Resource', 'resourceDir'],
  ['Temp', 'tempDir'],
  ['AppConfig', 'appConfigDir'],
  ['AppData', 'appDataDir'],
  ['AppLocalData', 'appLocalDataDir'],
  ['AppCache', 'appCacheDir'],
  ['AppLog', 'appLogDir'],
  ['Desktop', 'desktopDir'],
  ['Executable', 'executableDir'],
  ['Font', 'fontDir'],
  ['Home', 'homeDir'],
  ['Runtime', 'runtimeDir'],
  ['Template', 'templateDir'],
];

// Each name gives its number (1 to 23) and each number its name.
export const BaseDirectory = enumeration(
  Object.fromEntries(kDirectories.flatMap(([name], index) => [[name, index + 1], [index + 1, name]])),
);

const directoryFunctions = Object.fromEntries(
  kDirectories.map(([name, functionName]) => [
    functionName,
    { [functionName]: async () => invoke('plugin:path|resolve_directory', { directory: BaseDirectory[name] }) }[
      functionName
    ],
  ]),
);

export async function resolveResource(path) {
  return invoke('plugin:path|resolve_directory', { directory: BaseDirectory.Resource, path });
}

export async function basename(path, ext) {
  return invoke('plugin:path|basename', { path, ext });
}

export async function dirname(path) {
  return invoke('plugin:path|dirname', { path });
}

export async function extname(path) {
  return invoke('plugin:path|extname', { path });
}

export async function isAbsolute(path) {
  return invoke('plugin:path|is_absolute', { path });
}

export async function normalize(path) {
  return invoke('plugin:path|normalize', { path });
}

export async function join(...paths) {
  return invoke('plugin:path|join', { paths });
}

export async function resolve(...paths) {
  return invoke('plugin:path|resolve', { paths });
}

export function sep() {
  return internals().plugins.path.sep;
}

export function delimiter() {
  return internals().plugins.path.delimiter;
}

export default namespace(
  {
    ...directoryFunctions,
    basename,
    delimiter,
    dirname,
    extname,
    isAbsolute,
    join,
    normalize,
    resolve,
    resolveResource,
    sep,
  },
  { BaseDirectory },
);
