<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="iso" tilewidth="64" tileheight="32" tilecount="4" columns="4">
 <image source="iso.png" width="256" height="32"/>
</tileset>
