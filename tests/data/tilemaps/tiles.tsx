<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="tiles" tilewidth="32" tileheight="32" spacing="2" margin="1" tilecount="8" columns="4">
 <image source="tiles.png" width="136" height="68"/>
 <tile id="2">
  <properties>
   <property name="cost" type="int" value="3"/>
   <property name="kind" value="water"/>
  </properties>
 </tile>
 <tile id="4">
  <properties>
   <property name="kind" value="rock"/>
  </properties>
 </tile>
</tileset>
